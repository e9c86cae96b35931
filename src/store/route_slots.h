// The storage of a route base: routes by slot number, appended at the end,
// kept where they were stored (a reference stays valid while others are
// appended). They are held in blocks of many routes, so a large base is
// read in with one allocation per block rather than one per few routes.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "store/route.h"

class route_slots {
public:
    std::size_t size() const { return size_; }
    route& operator[](std::size_t slot) { return blocks_[slot / per_block][slot % per_block]; }
    const route& operator[](std::size_t slot) const {
        return blocks_[slot / per_block][slot % per_block];
    }
    void push_back(route r) {
        if (size_ == blocks_.size() * per_block)
            blocks_.push_back(std::make_unique<route[]>(per_block));
        (*this)[size_++] = std::move(r);
    }
    void clear() {
        blocks_.clear();
        size_ = 0;
    }

private:
    static constexpr std::size_t per_block = 512;
    std::vector<std::unique_ptr<route[]>> blocks_;
    std::size_t size_ = 0;
};
