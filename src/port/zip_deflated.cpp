// Ready-made deflated zip members; see zip_deflated.h.
#include "port/zip_deflated.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>
#include <zlib.h>

namespace port {

namespace {

// Below this many members a second thread costs more than it saves.
const std::size_t shared_from = 64;

// A raw deflate stream (no zlib header) as zip members hold it; a small hash
// table keeps the reset between members cheap.
class member_deflater {
public:
    member_deflater() {
        ready_ = deflateInit2(&stream_, 1, Z_DEFLATED, -MAX_WBITS, 4, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~member_deflater() {
        if (ready_) deflateEnd(&stream_);
    }
    member_deflater(const member_deflater&) = delete;
    member_deflater& operator=(const member_deflater&) = delete;

    bool deflate_one(const std::string& data, deflated_member& out) {
        if (!ready_ || deflateReset(&stream_) != Z_OK) return false;
        out.bytes.resize(deflateBound(&stream_, data.size()));
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        stream_.avail_in = static_cast<uInt>(data.size());
        stream_.next_out = reinterpret_cast<Bytef*>(out.bytes.data());
        stream_.avail_out = static_cast<uInt>(out.bytes.size());
        if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) return false;
        out.bytes.resize(stream_.total_out);
        out.size = data.size();
        out.crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        return true;
    }

private:
    z_stream stream_{};
    bool ready_ = false;
};

bool deflate_range(const std::vector<const std::string*>& texts, std::vector<deflated_member>& out,
                   std::size_t from, std::size_t to) {
    member_deflater deflater;
    for (std::size_t i = from; i < to; ++i)
        if (!deflater.deflate_one(*texts[i], out[i])) return false;
    return true;
}

// What libzip reads through the source: the deflated bytes, and the stat
// that tells libzip what they are.
struct served {
    deflated_member member;
    std::size_t at = 0;
    zip_stat_t stat;
    zip_error_t error;
};

zip_int64_t serve(void* state, void* out, zip_uint64_t length, zip_source_cmd_t command) {
    served* m = static_cast<served*>(state);
    const std::string& bytes = m->member.bytes;
    switch (command) {
    case ZIP_SOURCE_OPEN:
        m->at = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        std::size_t n = std::min(static_cast<std::size_t>(length), bytes.size() - m->at);
        std::memcpy(out, bytes.data() + m->at, n);
        m->at += n;
        return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT:
        if (length < sizeof m->stat) return -1;
        std::memcpy(out, &m->stat, sizeof m->stat);
        return sizeof m->stat;
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&m->error, out, length);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&m->error);
        delete m;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                              ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&m->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

}  // namespace

// The second half goes to a helper thread; when no thread can be had, this
// one deflates it too.
bool deflate_members(const std::vector<const std::string*>& texts,
                     std::vector<deflated_member>& out) {
    out.assign(texts.size(), deflated_member{});
    const std::size_t n = texts.size(), half = n / 2;
    if (n < shared_from) return deflate_range(texts, out, 0, n);
    bool second_ok = false;
    std::thread helper;
    try {
        helper = std::thread([&] { second_ok = deflate_range(texts, out, half, n); });
    } catch (const std::system_error&) {
        return deflate_range(texts, out, 0, n);
    }
    bool first_ok = deflate_range(texts, out, 0, half);
    helper.join();
    return first_ok && second_ok;
}

zip_source_t* deflated_source(zip_t* z, deflated_member&& member, std::string& error) {
    served* m = new served;
    m->member = std::move(member);
    zip_stat_init(&m->stat);
    m->stat.valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
    m->stat.size = m->member.size;
    m->stat.comp_size = m->member.bytes.size();
    m->stat.comp_method = ZIP_CM_DEFLATE;
    m->stat.crc = m->member.crc;
    zip_error_init(&m->error);
    zip_source_t* source = zip_source_function(z, serve, m);
    if (!source) {
        zip_error_fini(&m->error);
        delete m;
        error = zip_strerror(z);
    }
    return source;
}

}  // namespace port
