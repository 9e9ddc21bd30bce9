#pragma once
// The entries' data on their way from the archive to the writer: inflated
// piece by piece on a thread of their own, from a heap of the extraction's
// own, and handed over in archive order.

#include <windows.h>

#include <unzip.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "setup/engine/extraction/entry_check.h"
#include "sys/base/lock.h"
#include "sys/base/unique_handle.h"

// How an entry's data ended, as the inflating side found it.
enum class DataEnd { kNotYet, kComplete, kDoNotOpen, kDamaged, kShort, kChecksum, kNoMemory };

// Where the pieces' bytes come from: the extraction's own heap, which goes
// whole with every page it took when the extraction ends, instead of leaving
// them to the process for the rest of the install. Full-size pieces (those
// of a large file) are kept for the next ones: a block of that size would be
// mapped and faulted in anew each time the heap gave it out, which for a
// large product costs more than the copying.
class PieceHeap {
 public:
  PieceHeap();
  ~PieceHeap();
  PieceHeap(const PieceHeap&) = delete;
  PieceHeap& operator=(const PieceHeap&) = delete;

  // Null when the memory cannot be had.
  char* Take(size_t size);
  void Give(char* bytes, size_t size);

 private:
  HANDLE Heap() const { return heap_ ? heap_.get() : GetProcessHeap(); }
  char* TakeSpare();

  UniqueAny<HANDLE, &HeapDestroy> heap_{HeapCreate(0, 0, 0)};
  CHLock lock_;
  char* spare_ = nullptr;     // as many as full pieces were out at once
  const size_t limit_;        // 0: none
  size_t taken_ = 0;          // from the heap and not given back to it
};

// The bytes of one piece.
class PieceBytes {
 public:
  PieceBytes() = default;
  // Empty when the heap cannot give the bytes (see Lacking).
  PieceBytes(PieceHeap& heap, size_t size) : heap_(&heap) {
    if (!size) return;
    bytes_ = heap.Take(size);
    if (bytes_) {
      size_ = capacity_ = size;
    } else {
      lacking_ = true;
    }
  }
  ~PieceBytes() { Free(); }
  PieceBytes(PieceBytes&& other) noexcept { *this = std::move(other); }
  PieceBytes& operator=(PieceBytes&& other) noexcept {
    if (this != &other) {
      Free();
      heap_ = other.heap_;
      bytes_ = std::exchange(other.bytes_, nullptr);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
      lacking_ = std::exchange(other.lacking_, false);
    }
    return *this;
  }

  char* data() const { return bytes_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Bytes were asked for and could not be had.
  bool Lacking() const { return lacking_; }
  // Fewer bytes than allocated are used.
  void Shorten(size_t size) { size_ = size < size_ ? size : size_; }

 private:
  void Free() {
    if (bytes_) heap_->Give(bytes_, capacity_);
    bytes_ = nullptr;
    size_ = capacity_ = 0;
  }
  PieceHeap* heap_ = nullptr;
  char* bytes_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  bool lacking_ = false;
};

// One piece of the archive as the writing side gets it, in archive order: an
// entry's first piece carries its checked record, its last piece how its data
// ended (a folder's only piece is both).
struct InflatedPiece {
  bool first = false;
  CheckedEntry entry;
  DataEnd end = DataEnd::kNotYet;
  PieceBytes data;
};

// Walks the entries in archive order and inflates their data, piece by
// piece. It stops after an entry that fails (refused, or data that do not
// open or unpack), as the writing side then stops too; the end of the
// directory, or a failure to advance in it, ends the walk.
//
// An entry's data are complete only when exactly its recorded size came and
// their CRC-32 is the recorded one, whatever the ZIP reader says: it ends an
// entry quietly when its stored bytes or its deflate stream end early, and
// checks the CRC-32 only of an entry that came whole.
class EntryInflater {
 public:
  EntryInflater(unzFile zip, PieceHeap& heap) : zip_(zip), heap_(heap) {}
  ~EntryInflater() { Stop(); }
  EntryInflater(const EntryInflater&) = delete;
  EntryInflater& operator=(const EntryInflater&) = delete;

  // The next piece; false when there is none.
  bool Next(InflatedPiece& piece);

  // Closes the entry being read, for a walk given up half-way.
  void Stop();

 private:
  // The entry's last piece, carrying no data: the walk ends with it.
  bool Fail(InflatedPiece& piece, DataEnd end);

  unzFile zip_;
  PieceHeap& heap_;
  bool started_ = false;
  bool inEntry_ = false;
  bool done_ = false;
  uint64_t left_ = 0;         // of the entry's recorded size
  uint32_t recordedCrc_ = 0;
  uLong crc_ = 0;             // of the entry's data so far
};

// What takes the pieces: false when the extraction must stop.
class IPieceSink {
 public:
  virtual bool Take(InflatedPiece& piece) = 0;

 protected:
  ~IPieceSink() = default;
};

// Hands every piece of `inflater` to `sink`, in archive order, until the
// pieces end or the sink says stop (the result: false then). The next
// entries are inflated on a thread of their own while the sink takes the
// earlier ones; with no thread to be had, one thread does both in turn.
bool PumpEntries(EntryInflater& inflater, IPieceSink& sink);

// The most bytes that the pieces of entry data may take from the
// extraction's heap at once; an extraction that needs more fails as it
// does on a machine out of memory. 0, the default, leaves the limit to the
// machine. Process-wide, for the tests of that failure; an extraction reads
// it when it starts.
void SetExtractionMemoryLimit(size_t bytes);
