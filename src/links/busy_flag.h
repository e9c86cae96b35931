// The mailer's busy flag of a node, "<list name>.bsy" beside its flow
// lists: whoever holds it (the mailer in session with the node, or this
// program appending to a list) has the lists to itself.
#pragma once

#include "text/exceptions.h"
#include "text/string.h"

// A flag that stayed held for the whole wait.
class Ex_Busy : public Ex_Fail {
public:
    using Ex_Fail::Ex_Fail;
};

class busy_flag {
public:
    // Takes the flag, waiting up to BUSYWAIT seconds while another holds it.
    // Throws Ex_Busy when it stays held. A flag this program left in a run
    // that was killed is removed (with a warning) and taken. When the flag
    // cannot be made at all, taken() is false.
    explicit busy_flag(const string& name);
    ~busy_flag();
    busy_flag(const busy_flag&) = delete;
    busy_flag& operator=(const busy_flag&) = delete;

    bool taken() const { return taken_; }

private:
    int try_once() const;
    int wait_for_flag() const;
    bool left_by_killed_run() const;

    string name_;
    bool taken_ = false;
};
