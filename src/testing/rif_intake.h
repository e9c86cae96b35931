// Test support for RIF intake and sending: RIF files built record by record,
// a route base of chosen routes and a delivery that only records what it was
// given, over a scratch home directory with an inbound and a mail directory.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "port/clock.h"
#include "port/files.h"
#include "rif/rif_node.h"
#include "store/base.h"
#include "testing/home_fixture.h"
#include "text/little_endian.h"

namespace rif_testing {

inline std::string number(int32_t v) { return le::encode32(v); }

// One record as a writer makes it: L, letter, text, zero byte.
inline std::string rec(char letter, const std::string& text) {
    return number(static_cast<int32_t>(text.size() + 2)) + letter + text + '\0';
}

// Carried bytes, the records and the trailer pointing at them.
inline std::string rif_bytes(const std::string& carried, const std::string& records) {
    return carried + records + number(static_cast<int32_t>(carried.size()));
}

// The records of a RIF made at 2:5030/4 and passed on by the given hops.
inline std::string records(const std::string& type, const std::string& to,
                           const std::vector<std::string>& hops = {"2:5030/4"}) {
    std::string out = rec('!', "I=AM=RIF!") + rec('F', "2:5030/4") + rec('T', to) + rec('Y', type) +
                      rec('C', "1700000000");
    for (const std::string& hop : hops) out += rec('P', hop);
    return out;
}

inline std::string file_records(const std::string& name, const std::string& to,
                                const std::vector<std::string>& hops = {"2:5030/4"}) {
    return rec('N', name) + records("File", to, hops);
}

struct delivery {
    std::string to;
    std::string file;
    bool operator==(const delivery&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const delivery& d) {
    return out << d.to << " <- " << d.file;
}

class IntakeTest : public home_testing::HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        cfg.INBOUND = file("in").c_str();
        cfg.VASKMAIL = file("mail").c_str();
        port::make_dir(file("in"));
        port::make_dir(file("mail"));
    }

    void add_route(const char* dest, const char* via, bool rif_capable = true) {
        route r;
        r.dest = addr(dest);
        r.via = addr(via);
        r.stamp = static_cast<long>(port::now());
        r.hops = 1;
        if (!rif_capable) r.minus_flags.insert("RIF");
        routes.append(r);
    }

    rif_node node() {
        return {routes, main_address, [this](const addr& to, const string& file) {
                    deliveries.push_back({to.to_string().c_str(), file.c_str()});
                }};
    }

    base routes;
    std::vector<delivery> deliveries;
};

}  // namespace rif_testing
