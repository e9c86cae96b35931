// Ready-made deflated zip members; see zip_deflated.h.
#include "port/zip_deflated.h"

#include <algorithm>
#include <cstring>

namespace port {

namespace {

// The member libzip reads through the source: deflated bytes and the stat
// that tells libzip what they are.
struct deflated {
    std::string bytes;
    size_t at = 0;
    zip_stat_t stat;
    zip_error_t error;
};

zip_int64_t serve(void* state, void* out, zip_uint64_t length, zip_source_cmd_t command) {
    deflated* m = static_cast<deflated*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        m->at = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        size_t n = std::min(static_cast<size_t>(length), m->bytes.size() - m->at);
        std::memcpy(out, m->bytes.data() + m->at, n);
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

// A raw deflate stream (no zlib header) as zip members hold it; a small hash
// table keeps the reset between members cheap.
member_deflater::member_deflater() {
    ready_ = deflateInit2(&stream_, 1, Z_DEFLATED, -MAX_WBITS, 4, Z_DEFAULT_STRATEGY) == Z_OK;
}

member_deflater::~member_deflater() {
    if (ready_) deflateEnd(&stream_);
}

zip_source_t* member_deflater::source(zip_t* z, const std::string& data, std::string& error) {
    if (!ready_ || deflateReset(&stream_) != Z_OK) {
        error = "can't set up the compressor";
        return nullptr;
    }
    deflated* m = new deflated;
    m->bytes.resize(deflateBound(&stream_, data.size()));
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream_.avail_in = static_cast<uInt>(data.size());
    stream_.next_out = reinterpret_cast<Bytef*>(m->bytes.data());
    stream_.avail_out = static_cast<uInt>(m->bytes.size());
    if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) {
        delete m;
        error = "can't deflate a member";
        return nullptr;
    }
    m->bytes.resize(stream_.total_out);
    zip_stat_init(&m->stat);
    m->stat.valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
    m->stat.size = data.size();
    m->stat.comp_size = m->bytes.size();
    m->stat.comp_method = ZIP_CM_DEFLATE;
    m->stat.crc = static_cast<zip_uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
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
