// The single-instance lock: a file in the home directory held with an
// exclusive lock for the whole run and deleted when released.
#pragma once

#include "text/string.h"

class ilock {
public:
    // Makes one attempt to take the lock.
    explicit ilock(const string& name);
    ~ilock();
    ilock(const ilock&) = delete;
    ilock& operator=(const ilock&) = delete;

    // One attempt. A lock held by another instance leaves it unlocked; every
    // other failure throws Ex_Errno ("Can't create lock file ").
    void lock();
    void unlock();
    bool is_locked() const { return locked; }

private:
    string name;
    bool locked = false;
    int handle = -1;
};
