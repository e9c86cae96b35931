// Reading "vask.cfg"; see config_reader.h.
#include "app/config_reader.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "addr/addr.h"
#include "core/config.h"
#include "core/output.h"
#include "core/text_file.h"
#include "links/rules.h"
#include "port/files.h"
#include "text/exceptions.h"
#include "text/number.h"

namespace {

// " at <file>:<line>" while a line of the configuration file is applied, so
// that each complaint about it names its place; empty otherwise.
string line_place;

void config_error(const string& text) { print_error(text + line_place); }
void config_warning(const string& text) { print_warning(text + line_place); }

// The file read, and the line each keyword was last set in.
string config_name;
// Keys are in capitals, as split_config_line leaves them; a keyword set twice keeps the later
// line.
std::map<std::string, int> keyword_lines;

using keyword_action = std::function<void(const string& value, const string& keyword)>;

struct keyword_row {
    const char* keyword;
    keyword_action apply;
};

// The pointer to member is captured by value, so the action can stay in the table and write to cfg
// each time its keyword turns up.
keyword_action text_setting(string config_record::*field) {
    return [field](const string& v, const string&) { cfg.*field = v; };
}

// A command the run starts: an empty one would run whatever the shell makes
// of the file name alone (a bundle from the network, say), so it is refused.
keyword_action command_setting(string config_record::*field, bool config_record::*set = nullptr) {
    return [field, set](const string& v, const string& k) {
        // Thrown before the field is written; unlike an out-of-range number, this stops the whole
        // configuration.
        if (v.empty()) throw Ex_Fail("parse_config", "Empty command for " + k, "");
        cfg.*field = v;
        // Null for DELIVERCOMMAND, which passes no flag; ZIPCMD and UNZIPCMD note here that the
        // file gave them.
        if (set) cfg.*set = true;
    };
}

keyword_action bool_setting(bool config_record::*field) {
    return [field](const string& v, const string& k) { cfg.*field = parse_bool(v, k); };
}

// A number option's value when it lies in min..max (no digits read as 0);
// otherwise an error line naming the option, and false.
bool number_in_range(const string& value, const string& keyword, long long min, long long max,
                     int& number) {
    // Read as long long so that a value too big for int is seen before the cast: 3000000000 is
    // refused and number keeps what it held.
    long long read = 0;
    leading_number(value.c_str(), read);
    if (read < min || read > max) {
        config_error("Value (" + value + ") of numeric option (" + keyword +
                     ") is out of range, ignored");
        return false;
    }
    number = static_cast<int>(read);
    return true;
}

// An option of at least min; a value out of range leaves the earlier one.
keyword_action number_setting(int config_record::*field, int min) {
    return [field, min](const string& v, const string& k) {
        number_in_range(v, k, min, INT_MAX, cfg.*field);
    };
}

// Plain seconds: a letter after the digits is no unit ("8d" is 8 seconds).
keyword_action seconds_setting(int config_record::*field, int min) {
    return [field, min](const string& v, const string& k) {
        long long read = 0;
        const char* rest = nullptr;
        // The warning does not stop the value: "0d" for DBTIMEOUT, whose least value is 1, gets
        // this warning and then the range error as well.
        if (leading_number(v.c_str(), read, &rest) && *rest != '\0')
            config_warning("Value (" + v + ") of " + k + " is plain seconds, \"" + rest +
                           "\" ignored");
        number_in_range(v, k, min, INT_MAX, cfg.*field);
    };
}

keyword_action console_setting() {
    return [](const string& v, const string& k) {
        static const char* const names[] = {"DEBUG", "INFO", "NOTICE", "WARNING", "ERROR"};
        const string word = upper(v);
        for (int i = 0; i < 5; ++i)
            if (word == names[i]) {
                // The position in names, counted from 0, becomes the level, so the list must
                // follow the values of output_level.
                cfg.CONSOLE = static_cast<output_level>(i);
                return;
            }
        config_error("Value (" + v + ") of " + k +
                     " is not debug, info, notice, warning or error, ignored");
    };
}

keyword_action period_setting(int config_record::*field) {
    // A bad period sets a week (7 * 86400 = 604800), whereas a bad plain number leaves the earlier
    // value alone.
    return [field](const string& v, const string& k) { cfg.*field = parse_period(v, k, 604800); };
}

// ADDRESS and AKA both land here, so the order of the lines decides: parse_config takes the first
// entry as the main address.
void add_address(const string& value, const string&) { own_addresses.push_back(addr(value)); }

void add_hold_rules(const string& value, const string&) {
    string rest = value, word;
    while (!rest.empty()) {
        rest.parse(word, rest);
        word.strip_leading_ws();
        // Must come before word[0] is looked at.
        if (word.empty()) continue;
        // A word without a sign counts as include: "2:5020/3" and "+2:5020/3" give the same rule,
        // "-2:5020/3" one with include false. The sign is cut off before addr reads the rest.
        bool include = word[0] != '-';
        if (word[0] == '-' || word[0] == '+') word.strip_leading(1);
        hold_rules.push_back(restriction{include, addr(word)});
    }
}

void set_cmdlimit(const string& value, const string& keyword) {
    // The full int range is let through so that a small or negative value is raised to 100 rather
    // than ignored: "50" is stored, then replaced by 100 with an error line.
    if (!number_in_range(value, keyword, INT_MIN, INT_MAX, cfg.CMDLIMIT)) return;
    if (cfg.CMDLIMIT < 100) {
        cfg.CMDLIMIT = 100;
        config_error("Config: CMDLIMIT < 100: " + value);
    }
}

const std::vector<keyword_row>& keyword_table() {
    using C = config_record;
    // Built once, on the first call. Keywords have to be in capitals here, because
    // apply_config_line compares them with the capitalised word of the line.
    static const std::vector<keyword_row> table = {
        {"ADDRESS", add_address},
        {"AKA", add_address},
        {"ANSI", bool_setting(&C::ANSI)},
        {"CONSOLE", console_setting()},
        {"LOGTIME", bool_setting(&C::LOGTIME)},
        {"DEBUG", bool_setting(&C::DEBUG)},
        {"ANNOUNCEFROMADFILES", bool_setting(&C::ANNOUNCEFROMADFILES)},
        {"DIR", text_setting(&C::DIR)},
        {"INBOUND", text_setting(&C::INBOUND)},
        {"VASKMAIL", text_setting(&C::VASKMAIL)},
        {"PACKVASKMAIL", text_setting(&C::PACKVASKMAIL)},
        {"RECEIVED", text_setting(&C::RECEIVED)},
        {"ZIPMAIL", number_setting(&C::ZIPMAIL, INT_MIN)},
        {"LOG", [](const string& v, const string&) { open_log(v); }},
        {"STRIPDOMAIN", bool_setting(&C::STRIPDOMAIN)},
        {"POINTROUTING", bool_setting(&C::POINTROUTING)},
        {"WILDWORD", text_setting(&C::WILDWORD)},
        {"ROUTEWILDAFTER", bool_setting(&C::ROUTEWILDAFTER)},
        {"ROUTEFILEPATH", text_setting(&C::ROUTEFILEPATH)},
        {"ROUTEFILENAME", text_setting(&C::ROUTEFILENAME)},
        {"ROUTEFILEPREF", text_setting(&C::ROUTEFILEPREF)},
        {"ROUTEFILESUFF", text_setting(&C::ROUTEFILESUFF)},
        {"ROUTELINE", text_setting(&C::ROUTELINE)},
        {"BINKOUTBOUND", text_setting(&C::BINKOUTBOUND)},
        {"BINKOUTBOUNDDEFAULT", text_setting(&C::BINKOUTBOUNDDEFAULT)},
        {"HPFSOUTBOUND", text_setting(&C::HPFSOUTBOUND)},
        {"TMAILFILEBOXESFAT", text_setting(&C::TMAILFILEBOXESFAT)},
        {"TMAILFILEBOXESHPFS", text_setting(&C::TMAILFILEBOXESHPFS)},
        {"DELIVERCOMMAND", command_setting(&C::DELIVERCOMMAND)},
        {"DBTIMEOUT", seconds_setting(&C::DBTIMEOUT, 1)},
        {"BUSYWAIT", seconds_setting(&C::BUSYWAIT, 0)},
        {"HOLD", add_hold_rules},
        {"ANNOUNCEPERIOD", period_setting(&C::ANNOUNCEPERIOD)},
        {"PINGPERIOD", period_setting(&C::PINGPERIOD)},
        {"ZIPCMD", command_setting(&C::ZIPCMD, &C::ZIPCMD_set)},
        {"UNZIPCMD", command_setting(&C::UNZIPCMD, &C::UNZIPCMD_set)},
        {"CMDLIMIT", set_cmdlimit},
        {"MAP",
         [](const string& v, const string&) {
             // Set even when the value equals the default, so that a MAP line can be told from
             // none.
             cfg.MAP_set = true;
             cfg.MAP = v;
         }},
        {"MAPFORMAT", text_setting(&C::MAPFORMAT)},
        {"PROCESSEDFLAG",
         [](const string& v, const string&) {
             cfg.PROCESSEDFLAG_set = true;
             cfg.PROCESSEDFLAG = v;
         }},
        {"VIASELF", bool_setting(&C::VIASELF)},
    };
    return table;
}

string config_file_name() {
    // A vask.cfg in the current directory comes before the VASK variable; with neither, the plain
    // name is returned so that the failure to open names it.
    if (port::exists("vask.cfg")) return "vask.cfg";
    if (const char* env = std::getenv("VASK")) return env;
    return "vask.cfg";
}

// One line of at most 999 characters; the rest of a longer line is dropped.
bool read_config_line(FILE* f, string& line) {
    char buffer[1000];
    if (!std::fgets(buffer, sizeof buffer, f)) return false;
    size_t n = std::strlen(buffer);
    // A full buffer without a newline means the line goes on. Its rest is read away here, or it
    // would come back as a line of its own and upset the line numbers.
    if (n == sizeof buffer - 1 && buffer[n - 1] != '\n') {
        int c;
        while ((c = std::fgetc(f)) != EOF && c != '\n') {
        }
    }
    line = buffer;
    return true;
}

}  // namespace

namespace {

// The keyword (in capitals) and the value of a line.
void split_config_line(const string& line, string& keyword, string& value) {
    line.parse(keyword, value);
    keyword.strip_ws();
    keyword.strip_crlf();
    value.strip_ws();
    value.strip_crlf();
    keyword = upper(keyword);
}

// A bad line stops the reading; the log is still wanted for the report, so
// the rest of the file is read for its LOG line alone.
void open_later_log(FILE* f) {
    string line, keyword, value, log;
    bool found = false;
    while (read_config_line(f, line)) {
        split_config_line(line, keyword, value);
        if (keyword == "LOG") {
            // The last LOG line wins; opening waits until after the loop so that one log at most
            // is opened here.
            log = value;
            found = true;
        }
    }
    if (found) open_log(log);
}

}  // namespace

void apply_config_line(const string& line) {
    string keyword, value;
    split_config_line(line, keyword, value);
    for (const keyword_row& row : keyword_table()) {
        if (keyword == row.keyword) {
            row.apply(value, keyword);
            return;
        }
    }
    // Only a complaint: the reading goes on with the next line.
    config_error("Vask.CFG: Unknown parameter " + keyword);
}

namespace {

// A line of the file: its complaints, and the error that stops the
// configuration, name the file and the line.
void apply_located(const string& line, const string& name, int number) {
    line_place.print(" at %s:%d", name.c_str(), number);
    string keyword, value;
    split_config_line(line, keyword, value);
    // Noted before the line is applied, so a refused value or an unknown keyword has its line here
    // too.
    keyword_lines[keyword.c_str()] = number;
    try {
        apply_config_line(line);
    } catch (General_Ex& e) {
        // Cleared here as well as on success, or later messages would carry the place of this
        // line.
        line_place = "";
        locate(e, name, number);
        throw;
    }
    line_place = "";
}

}  // namespace

void parse_config() {
    string name = config_file_name();
    FILE* f = port::open_stream(name.c_str(), "r");
    if (!f) throw Ex_Fail("parse_config", "Can't open config", name);
    stream_guard guard(f);
    config_name = name;
    string line;
    // Counts blank and comment lines too, so the number is the one an editor shows.
    for (int number = 1; read_config_line(f, line); ++number) {
        line.strip_ws();
        line.strip_crlf();
        if (line.empty() || line[0] == ';') continue;
        try {
            apply_located(line, name, number);
        } catch (const General_Ex&) {
            // With a log already open the rest of the file is left unread; the bare throw then
            // passes on the same exception.
            if (!cfg.log_open) open_later_log(f);
            throw;
        }
    }
    if (own_addresses.empty()) throw Ex_Fail("parse_config", "Not a single address defined!", name);
    // The check above guarantees a first entry.
    main_address = own_addresses.front();
}

string config_file_read() { return config_name; }

int config_line_of(const char* keyword) {
    auto found = keyword_lines.find(keyword);
    // Lines count from 1, so 0 can mean that the keyword was not set. The keyword must be given in
    // capitals.
    return found == keyword_lines.end() ? 0 : found->second;
}

bool parse_bool(const string& value, const string& keyword) {
    static const char* const yes[] = {"YES", "Y", "\x84\x80", "SURE", "ON", "RULEZ", "2B", ""};
    static const char* const no[] = {"NO", "N", "H\x85\x92", "NEVER", "OFF", "SUXX", "~2B"};
    string v = upper(value);
    for (const char* w : yes)
        if (v == w) return true;
    for (const char* w : no)
        if (v == w) return false;
    // The result is false here even if the option was on before, since bool_setting stores
    // whatever comes back.
    config_error("Value (" + value + ") of boolean option (" + keyword +
                 ") is not 'Yes' or 'No', 'No' assumed");
    return false;
}

// A period must be at least a second and fit its 32-bit field.
int parse_period(const string& value, const string& keyword, int fallback) {
    long long number = 0;
    const char* unit = nullptr;
    if (!leading_number(value.c_str(), number, &unit)) {
        config_error("Syntax error: " + value);
        return fallback;
    }
    long long factor = 86400;
    // Looks only at the first character after the digits, so "3h" and "3hours" are both 10800
    // seconds. An unknown one keeps the factor of a day: "2w" gives an error line and 172800.
    switch (*unit) {
        case '\0':
        case 'd':
        case 'D': factor = 86400; break;
        case 'h':
        case 'H': factor = 3600; break;
        case 'm':
        case 'M': factor = 60; break;
        case 's':
        case 'S': factor = 1; break;
        default: config_error("Unknown modifier in " + keyword + ", days assumed");
    }
    // Dividing the limit instead of multiplying the number avoids overflow. In days INT_MAX /
    // 86400 is 24855, so 24855 days pass (2147472000 seconds) and 24856 give the fallback.
    if (number < 1 || number > INT_MAX / factor) {
        config_error("Value (" + value + ") of period option (" + keyword +
                     ") is out of range, default assumed");
        return fallback;
    }
    return static_cast<int>(number * factor);
}
