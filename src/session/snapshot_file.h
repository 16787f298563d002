// snapshot_file.h: a game's snapshot (shell/snapshot.h) as a file: read whole with a size cap,
// written so that a crash at any moment leaves the old file or the new one whole.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tamsor::session {

// A snapshot is a few kilobytes; a file longer than this is not read at all.
inline constexpr std::size_t kMaxSnapshotFile = 1 << 20;

// Reads a snapshot file: only a regular file, size-capped; throws media::GameError
// "FILE: reason" (missing, unreadable, too large).
std::vector<std::uint8_t> ReadSnapshotFile(const std::string& path);

// Writes `bytes` to a new temporary file beside `path`, flushes it (fsync), renames it over
// `path` and fsyncs the folder: a crash at any moment leaves the old or the new file whole.
// Throws media::GameError "FILE: reason"; the temporary file is gone then.
void WriteSnapshotFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace tamsor::session
