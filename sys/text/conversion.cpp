#include "sys/text/conversion.h"

#include <cstring>
#include <string>

#include "sys/text/base64.h"

namespace {
const char kEmptyNarrow[1] = {0};
const wchar_t kEmptyWide[1] = {0};

const char* CopyToPool(const std::string& bytes, ConversionPool& pool) {
  if (bytes.empty()) return kEmptyNarrow;
  char* out = pool.AllocNarrow(bytes.size() + 1);
  std::memcpy(out, bytes.data(), bytes.size());
  return out;
}
}  // namespace

char* ConversionPool::AllocNarrow(size_t count) {
  narrow_.push_back(std::make_unique<char[]>(count));
  return narrow_.back().get();
}

wchar_t* ConversionPool::AllocWide(size_t count) {
  wide_.push_back(std::make_unique<wchar_t[]>(count));
  return wide_.back().get();
}

void ConversionPool::Clear() {
  narrow_.clear();
  wide_.clear();
}

const wchar_t* ToWide(const char* text, ConversionPool& pool, UINT codePage) {
  if (!text) return kEmptyWide;
  int needed = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
  if (needed <= 0) return kEmptyWide;
  wchar_t* out = pool.AllocWide(static_cast<size_t>(needed) + 1);
  int written = MultiByteToWideChar(codePage, 0, text, -1, out, needed);
  if (written <= 0) return kEmptyWide;
  out[written] = L'\0';
  return out;
}

const char* ToNarrow(const wchar_t* text, ConversionPool& pool, UINT codePage) {
  if (!text) return kEmptyNarrow;
  int needed = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return kEmptyNarrow;
  char* out = pool.AllocNarrow(static_cast<size_t>(needed) + 1);
  int written = WideCharToMultiByte(codePage, 0, text, -1, out, needed, nullptr, nullptr);
  if (written <= 0) return kEmptyNarrow;
  out[written] = '\0';
  return out;
}

const char* Base64Encode(ConversionPool& pool, const char* bytes) {
  if (!bytes || !*bytes) return kEmptyNarrow;
  return CopyToPool(EncodeBase64(bytes), pool);
}

const char* Base64Decode(const char* text, ConversionPool& pool) {
  if (!text || !*text) return kEmptyNarrow;
  std::string bytes;
  if (!DecodeBase64(text, bytes)) return kEmptyNarrow;
  return CopyToPool(bytes, pool);
}
