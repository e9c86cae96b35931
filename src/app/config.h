// The node's configuration: one process-wide record filled from "vask.cfg"
// before anything else runs. Fields carry their keyword names.
#pragma once

#include <vector>

#include "addr/addr.h"
#include "text/string.h"

struct hold_rule {
    bool include;
    addr pattern;
};

struct config_record {
    string DIR = ".";
    string INBOUND = "";
    string VASKMAIL = "";
    string PACKVASKMAIL = "";
    int ZIPMAIL = 0;
    bool STRIPDOMAIN = false;
    bool POINTROUTING = true;
    bool ANSI = true;
    string WILDWORD = "All";
    bool ROUTEWILDAFTER = true;
    string ROUTEFILEPATH = ".";
    string ROUTEFILENAME = "routes.inc";
    string ROUTEFILEPREF = "";
    string ROUTEFILESUFF = "";
    string ROUTELINE = "%0 %1";
    string BINKOUTBOUND = "";
    string BINKOUTBOUNDDEFAULT = "";
    string HPFSOUTBOUND = "";
    string TMAILFILEBOXESFAT = "";
    string TMAILFILEBOXESHPFS = "";
    string DELIVERCOMMAND = "";
    bool log_open = false;
    bool PROCESSEDFLAG_set = false;
    string PROCESSEDFLAG = "proc.!!!";
    int DBTIMEOUT = 691200;
    int ANNOUNCEPERIOD = 604800;
    int PINGPERIOD = 604800;
    std::vector<hold_rule> HOLD;
    string ZIPCMD = "zip -mj1 ";
    string UNZIPCMD = "unzip -Cjn";
    int CMDLIMIT = 400;
    bool DEBUG = false;
    bool MAP_set = false;
    string MAP = "./map";
    string MAPFORMAT = "%s/%s#%s_%s_%s.%s";
    bool ANNOUNCEFROMADFILES = false;
    bool VIASELF = false;
    std::vector<addr> own_addresses;
};

extern config_record cfg;

// Finds, reads and applies the configuration file. Throws Ex_Fail when it
// cannot be opened or names no address; a bad address throws Ex_Arg.
void parse_config();
void apply_config_line(const string& line);
bool parse_bool(const string& value, const string& keyword);
int parse_period(const string& value, const string& keyword, int fallback);
