// The node's configuration: one process-wide record filled from "vask.cfg"
// before anything else runs (config_reader.h). Fields carry their keyword
// names. The settings that are addresses live with the types they need: the
// own addresses (ADDRESS, AKA) in addr.h, the HOLD rules in rules.h.
#pragma once

#include "text/string.h"

// The output levels from the least to the most urgent (CONSOLE).
enum class output_level { debug, info, notice, warning, error };

struct config_record {
    string DIR = ".";
    string INBOUND = "";
    string VASKMAIL = "";
    string PACKVASKMAIL = "";
    // Where files received from the network go (received_directory()).
    string RECEIVED = "";
    int ZIPMAIL = 0;
    bool STRIPDOMAIN = false;
    bool POINTROUTING = true;
    bool ANSI = true;
    // The least urgent level written to the console; the log gets them all.
    output_level CONSOLE = output_level::debug;
    // Every log line starts with the date and time it was written.
    bool LOGTIME = true;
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
    string ZIPCMD = "zip -mj1 ";
    string UNZIPCMD = "unzip -Cjn";
    // Without ZIPCMD (UNZIPCMD) in vask.cfg bundles are packed (read)
    // in-process; with it the program is run.
    bool ZIPCMD_set = false;
    bool UNZIPCMD_set = false;
    int CMDLIMIT = 400;
    int BUSYWAIT = 60;  // seconds to wait for a node the mailer keeps busy
    bool DEBUG = false;
    bool MAP_set = false;
    string MAP = "./map";
    string MAPFORMAT = "%s/%s#%s_%s_%s.%s";
    bool ANNOUNCEFROMADFILES = false;
    bool VIASELF = false;
};

extern config_record cfg;

// The directory of files received from the network: RECEIVED, or DIR +
// "/received" when it is not set. Nothing scans it, so a file from any node
// of the network is never taken for the node's own input there.
string received_directory();
