#include "setup/engine/extraction/entry_pipeline.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "sys/base/handoff_queue.h"
#include "sys/base/thread.h"

namespace {

// Entry data go from the inflating thread to the writing one in pieces of at
// most this size (below the size at which the heap maps every block anew),
// and at most this many bytes of them wait in between: enough for the
// inflating side to run a few files ahead, little enough to keep the
// memory flat for any size of product.
constexpr unsigned kPieceSize = 128 * 1024;
constexpr size_t kQueuedBytes = 512 * 1024;
constexpr size_t kPieceOverhead = 256;  // what a queued piece holds besides its data
// A writer that waits for pieces is woken for this many (or for half the
// bytes above): a wake-up is a system call and a switch of threads, which
// for every piece of a large file would cost more than inflating it.
constexpr size_t kWakeBatch = 32;

// See SetExtractionMemoryLimit.
std::atomic<size_t> pieceMemoryLimit{0};

}  // namespace

PieceHeap::PieceHeap() : limit_(pieceMemoryLimit.load()) {}

PieceHeap::~PieceHeap() {
  if (heap_) return;  // its blocks go with it
  while (char* bytes = TakeSpare()) HeapFree(GetProcessHeap(), 0, bytes);
}

char* PieceHeap::Take(size_t size) {
  if (size == kPieceSize) {
    CHLockGuard guard(lock_);
    if (char* bytes = TakeSpare()) return bytes;
  }
  if (limit_) {
    CHLockGuard guard(lock_);
    if (size > limit_ - std::min(limit_, taken_)) return nullptr;
    taken_ += size;
  }
  char* bytes = static_cast<char*>(HeapAlloc(Heap(), 0, size));
  if (!bytes && limit_) {
    CHLockGuard guard(lock_);
    taken_ -= size;
  }
  return bytes;
}

void PieceHeap::Give(char* bytes, size_t size) {
  if (size == kPieceSize) {
    CHLockGuard guard(lock_);
    std::memcpy(bytes, &spare_, sizeof spare_);
    spare_ = bytes;
    return;
  }
  if (limit_) {
    CHLockGuard guard(lock_);
    taken_ -= size;
  }
  HeapFree(Heap(), 0, bytes);
}

// The spare pieces are a list kept in their own bytes, each holding the
// address of the next: giving one back never needs memory.
char* PieceHeap::TakeSpare() {
  char* bytes = spare_;
  if (bytes) std::memcpy(&spare_, bytes, sizeof spare_);
  return bytes;
}

bool EntryInflater::Next(InflatedPiece& piece) {
  if (done_) return false;
  piece = InflatedPiece();
  if (!inEntry_) {
    const int status = started_ ? unzGoToNextFile(zip_) : unzGoToFirstFile(zip_);
    started_ = true;
    if (status != UNZ_OK) {
      done_ = true;
      return false;
    }
    piece.first = true;
    piece.entry = CheckEntry(zip_);
    if (!piece.entry.refusal.empty()) {
      done_ = true;
      return true;
    }
    if (IsFolderEntry(piece.entry)) {
      piece.end = DataEnd::kComplete;
      return true;
    }
    if (unzOpenCurrentFile(zip_) != UNZ_OK) {
      piece.end = DataEnd::kDoNotOpen;
      done_ = true;
      return true;
    }
    inEntry_ = true;
    left_ = piece.entry.size;
    recordedCrc_ = piece.entry.crc;
    crc_ = crc32(0, nullptr, 0);
  }
  // The reader is never asked for more than the entry's recorded size.
  piece.data = PieceBytes(heap_, static_cast<size_t>(std::min<uint64_t>(left_, kPieceSize)));
  if (piece.data.Lacking()) return Fail(piece, DataEnd::kNoMemory);
  const int read =
      piece.data.empty() ? 0 : unzReadCurrentFile(zip_, piece.data.data(), static_cast<unsigned>(piece.data.size()));
  if (read < 0) return Fail(piece, DataEnd::kDamaged);
  piece.data.Shorten(static_cast<size_t>(read));
  left_ -= static_cast<uint64_t>(read);
  if (read > 0) crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(piece.data.data()), static_cast<uInt>(read));
  if (read == 0 || left_ == 0) {
    // The reader's own check of the CRC-32 comes with the closing.
    inEntry_ = false;
    const bool closed = unzCloseCurrentFile(zip_) == UNZ_OK;
    piece.end = left_ != 0                        ? DataEnd::kShort
                : !closed || crc_ != recordedCrc_ ? DataEnd::kChecksum
                                                  : DataEnd::kComplete;
    if (piece.end != DataEnd::kComplete) done_ = true;
  }
  return true;
}

void EntryInflater::Stop() {
  if (inEntry_) unzCloseCurrentFile(zip_);
  inEntry_ = false;
  done_ = true;
}

bool EntryInflater::Fail(InflatedPiece& piece, DataEnd end) {
  piece.data = PieceBytes();
  piece.end = end;
  Stop();
  return true;
}

bool PumpEntries(EntryInflater& inflater, IPieceSink& sink) {
  InflatedPiece piece;
  bool ok = true;
  // Inflating and writing each take a good part of an install, and the
  // machine has a second core. The pieces reach the sink in archive order,
  // so what is recorded, and where a failure stops, is the same as one
  // thread doing both in turn.
  HandoffQueue<InflatedPiece> queue(kQueuedBytes, kWakeBatch);
  CHThread reader;
  const bool threaded = reader.Start([&inflater, &queue](CHThread*) {
    InflatedPiece next;
    while (inflater.Next(next)) {
      const size_t bytes = next.data.size() + next.entry.name.size() * sizeof(wchar_t) + kPieceOverhead;
      if (!queue.Push(std::move(next), bytes)) break;
    }
    inflater.Stop();
    queue.Close();
  });
  if (threaded) {
    while (ok && queue.Pop(piece)) ok = sink.Take(piece);
    if (!ok) queue.Cancel();
    reader.Wait();
  } else {
    while (ok && inflater.Next(piece)) ok = sink.Take(piece);
  }
  return ok;
}

void SetExtractionMemoryLimit(size_t bytes) { pieceMemoryLimit = bytes; }
