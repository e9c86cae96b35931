// Ready-made deflated zip members; see zip_deflated.h.
#include "port/zip_deflated.h"

#include <sys/stat.h>
#include <zlib.h>
#include <algorithm>
#include <cstring>

namespace port {

namespace {

// A raw deflate stream as zip members hold it, kept for the whole run and
// only reset between texts; a small hash table keeps the reset cheap.
class text_deflater {
public:
    text_deflater() {
        // Negative window bits leave out the zlib header and trailer. If this fails, ready_ stays
        // false and each deflate_into returns false.
        ready_ = deflateInit2(&stream_, 1, Z_DEFLATED, -MAX_WBITS, 4, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~text_deflater() {
        if (ready_) deflateEnd(&stream_);
    }
    // zlib's internal state points back at its z_stream, so a copied stream would not work.
    text_deflater(const text_deflater&) = delete;
    text_deflater& operator=(const text_deflater&) = delete;

    bool deflate_into(deflated_text& out) {
        if (!ready_ || deflateReset(&stream_) != Z_OK) return false;
        const std::string& text = out.text;
        // With room for the worst case, one deflate call with Z_FINISH completes the stream; any
        // result but Z_STREAM_END is a failure. The buffer is cut to the real length afterwards.
        out.bytes.resize(deflateBound(&stream_, text.size()));
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        stream_.avail_in = static_cast<uInt>(text.size());
        stream_.next_out = reinterpret_cast<Bytef*>(out.bytes.data());
        stream_.avail_out = static_cast<uInt>(out.bytes.size());
        if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) return false;
        out.bytes.resize(stream_.total_out);
        // The checksum is of the plain text, as zip wants it; member_source later joins it with
        // the head's.
        out.crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
        return true;
    }

private:
    z_stream stream_{};
    bool ready_ = false;
};

// The head as stored (uncompressed) deflate blocks, none of them final.
std::string stored_blocks(const std::string& head) {
    // A stored block gives its length in 16 bits. A head of 140,000 bytes becomes blocks of
    // 65,535, 65,535 and 8,930; an empty head gives no block.
    const std::size_t most = 65535;
    std::string blocks;
    for (std::size_t at = 0; at < head.size(); at += most) {
        const std::size_t n = std::min(most, head.size() - at);
        // The zero byte means "stored, not final"; a final block would end the stream before the
        // tail. Then come the length and its complement, low byte first: 300 bytes give 00 2C 01
        // D3 FE. Stored blocks end on a byte boundary, so the tail's stream can follow directly.
        const char header[5] = {0, static_cast<char>(n & 0xff), static_cast<char>(n >> 8),
                                static_cast<char>(~n & 0xff), static_cast<char>((~n >> 8) & 0xff)};
        blocks.append(header, sizeof header).append(head, at, n);
    }
    return blocks;
}

// What libzip reads through the source: the stored head, the shared tail,
// the stat that tells libzip what they are, and the attributes of a plain
// file of mode 0644 made on Unix.
struct served {
    std::string head_blocks;
    std::shared_ptr<const deflated_text> tail;
    // Read position, counted through the head's blocks and on into the tail's bytes as if they
    // were one string.
    std::size_t at = 0;
    zip_stat_t stat;
    zip_file_attributes_t attributes;
    zip_error_t error;
};

std::size_t copy_from(const std::string& bytes, std::size_t from, char* out, std::size_t length) {
    // Also keeps the subtraction below from wrapping round.
    if (from >= bytes.size()) return 0;
    const std::size_t n = std::min(length, bytes.size() - from);
    std::memcpy(out, bytes.data() + from, n);
    return n;
}

// The head's blocks, then the tail's; a read short of length has used up
// the head.
std::size_t read_member(served& m, char* out, std::size_t length) {
    const std::string& head = m.head_blocks;
    std::size_t n = copy_from(head, m.at, out, length);
    // With 10 bytes of head, at = 4 and length = 20, the first copy takes 6 and the tail is read
    // from 4 + 6 - 10 = 0 for up to 14 more. Here at + n is at least the head's size, so the
    // offset can't go below zero.
    if (n < length) n += copy_from(m.tail->bytes, m.at + n - head.size(), out + n, length - n);
    m.at += n;
    return n;
}

// The callback through which libzip drives one member; state is the served object made by
// member_source.
zip_int64_t serve(void* state, void* out, zip_uint64_t length, zip_source_cmd_t command) {
    served* m = static_cast<served*>(state);
    switch (command) {
        // Opening rewinds, so the source can be read more than once.
        case ZIP_SOURCE_OPEN: m->at = 0; return 0;
        case ZIP_SOURCE_READ:
            return static_cast<zip_int64_t>(
                read_member(*m, static_cast<char*>(out), static_cast<std::size_t>(length)));
        case ZIP_SOURCE_CLOSE: return 0;
        case ZIP_SOURCE_STAT:
            if (length < sizeof m->stat) return -1;
            std::memcpy(out, &m->stat, sizeof m->stat);
            return sizeof m->stat;
        case ZIP_SOURCE_GET_FILE_ATTRIBUTES:
            if (length < sizeof m->attributes) return -1;
            std::memcpy(out, &m->attributes, sizeof m->attributes);
            return sizeof m->attributes;
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&m->error, out, length);
        // The last command for this state: nothing may touch it afterwards. Deleting it also lets
        // go of the shared tail.
        case ZIP_SOURCE_FREE:
            zip_error_fini(&m->error);
            delete m;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                ZIP_SOURCE_GET_FILE_ATTRIBUTES, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        // The error is kept in the state, from where ZIP_SOURCE_ERROR hands it to libzip.
        default: zip_error_set(&m->error, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
}

}  // namespace

std::shared_ptr<const deflated_text> deflate_text(std::string text) {
    // One stream serves every call and is reset for each, so two threads must not deflate at the
    // same time.
    static text_deflater deflater;
    auto out = std::make_shared<deflated_text>();
    out->text = std::move(text);
    // A failure is only recorded in this flag, so the caller has to check it before using the
    // bytes.
    out->deflated = deflater.deflate_into(*out);
    return out;
}

zip_source_t* member_source(zip_t* z, const std::string& head,
                            std::shared_ptr<const deflated_text> tail, std::time_t mtime,
                            std::string& error) {
    served* m = new served;
    m->head_blocks = stored_blocks(head);
    zip_file_attributes_init(&m->attributes);
    m->attributes.valid =
        ZIP_FILE_ATTRIBUTES_HOST_SYSTEM | ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES;
    m->attributes.host_system = ZIP_OPSYS_UNIX;
    // The upper 16 bits hold the Unix mode: 0100644 is 0x81A4, which gives 0x81A40000.
    m->attributes.external_file_attributes = (S_IFREG | 0644) << 16;
    zip_stat_init(&m->stat);
    m->stat.valid =
        ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_MTIME;
    m->stat.mtime = mtime;
    // A head of 300 bytes and a tail of 1,000 deflated to 400 give size 1,300 and comp_size 305 +
    // 400 = 705, the block header included.
    m->stat.size = head.size() + tail->text.size();
    m->stat.comp_size = m->head_blocks.size() + tail->bytes.size();
    // Naming the method tells libzip that the bytes are compressed already, so it doesn't deflate
    // them again.
    m->stat.comp_method = ZIP_CM_DEFLATE;
    const uLong head_crc =
        crc32(0, reinterpret_cast<const Bytef*>(head.data()), static_cast<uInt>(head.size()));
    // Joins the two checksums from the tail's length alone, without going over the shared text
    // again for each archive.
    m->stat.crc = static_cast<std::uint32_t>(
        crc32_combine(head_crc, tail->crc, static_cast<z_off_t>(tail->text.size())));
    // Moved only now, because the sizes and the checksum above still read it.
    m->tail = std::move(tail);
    zip_error_init(&m->error);
    zip_source_t* source = zip_source_function(z, serve, m);
    // Without a source no ZIP_SOURCE_FREE will come, so the state is released here; otherwise it
    // belongs to the source.
    if (!source) {
        zip_error_fini(&m->error);
        delete m;
        error = zip_strerror(z);
    }
    return source;
}

}  // namespace port
