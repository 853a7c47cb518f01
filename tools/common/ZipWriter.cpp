/*
 * Collects named byte blocks and packs them into a zip held wholly in memory, or unpacks such an
 * archive again. Add only queues entries; Finish does the libzip work, writing through zip_close
 * into a growable buffer source and then reading that same source back. libzip borrows the queued
 * data until zip_close, so the entry list must not change while Finish runs. Read does not touch
 * the queue and returns either the complete list of entries or nothing.
 */
#include "common/ZipWriter.h"

#include <zip.h> // archive writing and reading

#include <cstdio>
#include <memory>

namespace tools {

namespace {

// libzip sources are reference counted: this drops one reference, and the buffer goes away with
// the last one.
struct SourceCloser {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};
using SourcePtr = std::unique_ptr<zip_source_t, SourceCloser>;

// Case-sensitive: "a.png" matches ".png" by comparing from position 5 - 4 = 1, while "a.PNG" does
// not match. The size test comes first so that the subtraction cannot wrap for a short name.
bool EndsWith(const std::string& s, const std::string& suffix)
{
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}

// Duplicate names are accepted here; Finish lets the later of two equal names win.
void ZipWriter::Add(std::string name, std::vector<std::uint8_t> data)
{
    entries.push_back({ std::move(name), std::move(data) });
}

std::optional<std::vector<std::uint8_t>> ZipWriter::Finish() const
{
    zip_error_t error;
    zip_error_init(&error);
    // The archive writes into this memory source; it is kept alive across
    // zip_close so the bytes can be read back afterwards.
    SourcePtr target(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!target) {
        std::fprintf(stderr, "[ZipWriter] cannot create buffer: %s\n", zip_error_strerror(&error));
        zip_error_fini(&error);
        return std::nullopt;
    }
    // On success the archive takes over the reference held by target; on failure it does not, and
    // target frees the source on return.
    zip_t* archive = zip_open_from_source(target.get(), ZIP_TRUNCATE, &error);
    if (!archive) {
        std::fprintf(stderr, "[ZipWriter] cannot open archive: %s\n", zip_error_strerror(&error));
        zip_error_fini(&error);
        return std::nullopt;
    }
    zip_error_fini(&error);
    // The archive now owns one reference; this one keeps the buffer for us.
    zip_source_keep(target.get());
    for (const auto& entry : entries) {
        // The data must outlive zip_close, which is when libzip reads it.
        zip_source_t* src = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
        if (!src) {
            std::fprintf(stderr, "[ZipWriter] cannot add %s: %s\n", entry.name.c_str(), zip_strerror(archive));
            zip_discard(archive);
            return std::nullopt;
        }
        // A repeated name replaces the earlier entry and yields its index. The archive owns src
        // only once this call succeeds, which is why the failure branch frees it by hand.
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            std::fprintf(stderr, "[ZipWriter] cannot add %s: %s\n", entry.name.c_str(), zip_strerror(archive));
            zip_source_free(src);
            zip_discard(archive);
            return std::nullopt;
        }
        // Pictures are compressed already; models are stored too, because
        // inflating them cost more than parsing them when a car opens.
        const bool stored = EndsWith(entry.name, ".png") || EndsWith(entry.name, ".jpg") || EndsWith(entry.name, ".glb");
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
        // Fixed timestamps keep regenerated bundles byte-identical.
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), 1735689600, 0);
    }
    // A failed zip_close leaves the archive open, so it still has to be discarded.
    if (zip_close(archive) != 0) {
        std::fprintf(stderr, "[ZipWriter] cannot write archive: %s\n", zip_strerror(archive));
        zip_discard(archive);
        return std::nullopt;
    }

    std::vector<std::uint8_t> bytes;
    if (zip_source_open(target.get()) != 0) {
        std::fprintf(stderr, "[ZipWriter] cannot read back archive\n");
        return std::nullopt;
    }
    // The length is found by seeking to the end; a failed tell gives -1, which skips the read and
    // ends in the empty case below.
    zip_source_seek(target.get(), 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(target.get());
    zip_source_seek(target.get(), 0, SEEK_SET);
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        // A short read is treated like an empty archive, so a truncated bundle is not returned.
        if (zip_source_read(target.get(), bytes.data(), bytes.size()) != size)
            bytes.clear();
    }
    zip_source_close(target.get());
    if (bytes.empty()) {
        std::fprintf(stderr, "[ZipWriter] archive came out empty\n");
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::vector<ZipWriter::Entry>> ZipWriter::Read(const std::vector<std::uint8_t>& archiveBytes)
{
    // libzip takes no bytes for an empty archive; a bundle is never one.
    if (archiveBytes.empty())
        return std::nullopt;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the bytes; it only borrows them, so archiveBytes must outlive
    // the archive.
    zip_source_t* src = zip_source_buffer_create(archiveBytes.data(), archiveBytes.size(), 0, &error);
    if (!src) {
        zip_error_fini(&error);
        return std::nullopt;
    }
    zip_t* archive = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    zip_error_fini(&error);
    if (!archive) {
        // A failed open leaves the source with the caller.
        zip_source_free(src);
        return std::nullopt;
    }
    std::vector<Entry> out;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0) {
            zip_discard(archive);
            return std::nullopt;
        }
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (!file) {
            zip_discard(archive);
            return std::nullopt;
        }
        Entry entry { st.name, std::vector<std::uint8_t>(static_cast<std::size_t>(st.size)) };
        // An empty entry has nothing to read, so it counts as 0 bytes and passes the size check
        // below.
        const zip_int64_t got = entry.data.empty() ? 0 : zip_fread(file, entry.data.data(), entry.data.size());
        zip_fclose(file);
        if (got != static_cast<zip_int64_t>(entry.data.size())) {
            zip_discard(archive);
            return std::nullopt;
        }
        out.push_back(std::move(entry));
    }
    // Nothing was changed, so the archive is dropped without writing; the names and contents in
    // out are copies.
    zip_discard(archive);
    return out;
}

}
