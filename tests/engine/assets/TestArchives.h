/*
 * Builds zip archives as byte vectors and can then change the sizes they declare. MakeZip writes
 * the entries through libzip into a growing buffer and copies that out; DeclareSize patches header
 * fields of such a result in place.
 */
#pragma once

#include <zip.h> // test archives

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine::testing {

// Zip archives made in memory with libzip, for bundle tests.
struct ZipEntry {
    std::string name;
    std::vector<uint8_t> data;
    bool store { false }; // no compression
};

inline std::vector<uint8_t> MakeZip(const std::vector<ZipEntry>& entries)
{
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_t* zip = zip_open_from_source(src, ZIP_TRUNCATE, &err);
    // zip_close gives up the archive's reference to the source; this extra one keeps the buffer
    // alive to be read back, and zip_source_free drops it.
    zip_source_keep(src);
    for (const auto& e : entries) {
        // With 0 as the last argument libzip does not take over the data, so the entries must stay
        // alive until zip_close, which reads them.
        zip_source_t* data = zip_source_buffer(zip, e.data.data(), e.data.size(), 0);
        const zip_int64_t index = zip_file_add(zip, e.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (e.store) {
            zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        }
    }
    zip_close(zip);
    std::vector<uint8_t> out;
    zip_source_open(src);
    zip_source_seek(src, 0, SEEK_END);
    out.resize(static_cast<size_t>(zip_source_tell(src)));
    zip_source_seek(src, 0, SEEK_SET);
    zip_source_read(src, out.data(), out.size());
    zip_source_close(src);
    zip_source_free(src);
    zip_error_fini(&err);
    return out;
}

inline std::vector<uint8_t> Bytes(std::string_view text) { return { text.begin(), text.end() }; }

// Rewrites the uncompressed size of every entry, in the local and central
// headers alike, so that the archive stays consistent but declares `size`.
inline void DeclareSize(std::vector<uint8_t>& zip, uint32_t size)
{
    // Little-endian, as zip stores numbers: 0x01020304 becomes 04 03 02 01.
    auto put = [&](size_t at) {
        for (int i = 0; i < 4; ++i) {
            zip[at + static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (8 * i));
        }
    };
    for (size_t i = 0; i + 30 < zip.size(); ++i) {
        if (zip[i] == 'P' && zip[i + 1] == 'K' && zip[i + 2] == 3 && zip[i + 3] == 4) {
            // The uncompressed size lies 22 bytes into a local header and 24 into a central one.
            put(i + 22);
        } else if (zip[i] == 'P' && zip[i + 1] == 'K' && zip[i + 2] == 1 && zip[i + 3] == 2) {
            put(i + 24);
        }
    }
}

}
