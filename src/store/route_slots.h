// The storage of a route base: routes by slot number, appended at the end,
// kept where they were stored (a reference stays valid while others are
// appended). They are held in blocks of many routes, so a large base is
// read in with one allocation per block rather than one per few routes.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "store/route.h"

class route_slots {
public:
    route_slots() = default;
    ~route_slots() { clear(); }
    route_slots(const route_slots&) = delete;
    route_slots& operator=(const route_slots&) = delete;
    route_slots(route_slots&& other) noexcept
        : blocks_(std::move(other.blocks_)), size_(std::exchange(other.size_, 0)) {}
    route_slots& operator=(route_slots&& other) noexcept {
        if (this != &other) {
            clear();
            blocks_ = std::move(other.blocks_);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }

    std::size_t size() const { return size_; }
    route& operator[](std::size_t slot) { return *at(slot); }
    const route& operator[](std::size_t slot) const { return *at(slot); }
    void push_back(route&& r) {
        if (size_ == blocks_.size() * per_block) blocks_.emplace_back(new block);
        new (at(size_)) route(std::move(r));
        ++size_;
    }
    void clear() {
        for (std::size_t slot = 0; slot < size_; ++slot) at(slot)->~route();
        blocks_.clear();
        size_ = 0;
    }

private:
    static constexpr std::size_t per_block = 512;
    struct block {
        alignas(route) unsigned char bytes[per_block * sizeof(route)];
    };
    route* at(std::size_t slot) const {
        return std::launder(reinterpret_cast<route*>(blocks_[slot / per_block]->bytes)) +
               slot % per_block;
    }
    std::vector<std::unique_ptr<block>> blocks_;
    std::size_t size_ = 0;
};
