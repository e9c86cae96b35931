// "TIME+=" values; see time_modifier.h.
#include "links/time_modifier.h"

#include <cctype>
#include <climits>

#include "core/output.h"

namespace {

// Turns a modifier into seconds along one of two paths chosen by its first character: a digit
// starts a number with a unit, anything else must equal a table word exactly. Thus 12H gives 12 *
// 3600 = 43200, the same as !CM.
struct named_delay {
    const char* word;
    int seconds;
};

const named_delay named_delays[] = {
    {"WEEK", 604800}, {"DAY", 86400}, {"ZMH", 86400}, {"HOLD", 172800}, {"!CM", 43200}, {"CM", 0},
};

long long unit_seconds(char unit) {
    switch (unit) {
        case 'D': return 86400;
        case 'H': return 3600;
        case 'M': return 60;
        case 'S': return 1;
        // 0 marks an unknown unit, as no known one is worth 0 seconds.
        default: return 0;
    }
}

// Delays beyond the range of the field are held at its largest value.
int clamp_seconds(long long seconds) {
    // For example, 30000D is 2592000000 seconds, above INT_MAX, and becomes 2147483647.
    return seconds > INT_MAX ? INT_MAX : static_cast<int>(seconds);
}

int number_with_unit(const string& value) {
    long long n = 0;
    int i = 0;
    // n stops growing once it exceeds INT_MAX, so however many digits follow, neither n nor its
    // product with 86400 overflows long long.
    for (; std::isdigit(static_cast<unsigned char>(value[i])); ++i)
        n = n > INT_MAX ? n : n * 10 + (value[i] - '0');
    long long unit = unit_seconds(value[i]);
    if (unit == 0) {
        print_error("Invalid time modifier, seconds assumed: " + value.substr(i, 0));
        return clamp_seconds(n);
    }
    return clamp_seconds(n * unit);
}

}  // namespace

int time_plus_value(const string& value) {
    if (std::isdigit(static_cast<unsigned char>(value[0]))) return number_with_unit(value);
    for (const named_delay& d : named_delays)
        if (value == d.word) return d.seconds;
    print_error("Can't parse TIME+=" + value);
    return 0;
}
