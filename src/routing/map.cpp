// The route map; see map.h.
#include "routing/map.h"

#include <string>

#include "core/config.h"
#include "core/filer.h"
#include "core/output.h"
#include "text/exceptions.h"

namespace {

// fill_format takes its array by reference with exactly this size, so a new argument in map_name
// means raising it and the message about six.
const int map_arguments = 6;

// Refuses ".." anywhere in the domain, so "a..b" is turned down as well as a bare "..".
void check_domain(const string& domain) {
    std::string text = domain.c_str();
    if (text.find_first_of("/\\") != std::string::npos || text.find("..") != std::string::npos)
        throw Ex_Arg("map_ad", "Domain not usable in a map file name", domain);
}

// The operator's format filled without printf: each "%s" takes the next
// argument, "%%" gives '%'.
string fill_format(const string& format, const string (&args)[map_arguments]) {
    std::string out;
    int used = 0;
    for (const char* p = format.c_str(); *p; ++p) {
        if (*p != '%') {
            out += *p;
        } else if (p[1] == '%') {
            out += '%';
            // Steps over the second '%', so "%%s" gives the text "%s" and takes no argument.
            ++p;
        } else if (p[1] != 's') {
            // A '%' at the very end also lands here, since p[1] is then the terminating zero; p
            // never steps past it.
            throw Ex_Arg("map_ad", "Only %s and %% may be used in MAPFORMAT", format);
        } else if (used == map_arguments) {
            throw Ex_Arg("map_ad", "More than six %s in MAPFORMAT", format);
        } else {
            // Arguments left over are ignored: with five "%s" the path is simply not used.
            out += args[used++].c_str();
            ++p;
        }
    }
    return out.c_str();
}

string dollars_for_stars(const string& text) {
    std::string out = text.c_str();
    for (char& c : out)
        if (c == '*') c = '$';
    return out.c_str();
}

}  // namespace

string map_name(const string& format, const addr& ad, const string& path) {
    check_domain(ad.domain);
    const string args[map_arguments] = {ad.domain,
                                        component_text(ad.zone),
                                        component_text(ad.net),
                                        component_text(ad.node),
                                        component_text(ad.point),
                                        path};
    return fill_format(format, args);
}

// The RIP is copied: the intake deletes it once the route it brought is
// saved, so a run killed before that still has it.
void map_ad_with(const file_ops& ops, const string& path, const addr& ad) {
    // The name is built before any file is touched, so a refused format or domain leaves the map
    // as it was.
    string target = cfg.MAP + "/" + map_name(cfg.MAPFORMAT, ad, path);
    print_debug("  Mapping to " + target);
    // Works on the whole path, so a '*' in MAP is changed too.
    target = dollars_for_stars(target);
    ops.remove(target.c_str());
    // The directories are made only after a first copy fails, whatever the cause. A failure of the
    // second copy goes to the caller.
    try {
        copy_file_with(ops, path, target);
    } catch (const General_Ex&) {
        make_parent_dirs(target);
        copy_file_with(ops, path, target);
    }
}

void map_ad(const string& path, const addr& ad) { map_ad_with(platform_file_ops(), path, ad); }
