#pragma once
// Conversions between UTF-16 and 8-bit text, and Base64, whose results live in
// a pool that the caller keeps for the duration of one operation. A result
// stays valid until the pool is cleared or destroyed.

#include <windows.h>

#include <memory>
#include <vector>

class ConversionPool {
 public:
  ConversionPool() = default;
  ConversionPool(const ConversionPool&) = delete;
  ConversionPool& operator=(const ConversionPool&) = delete;

  // A fresh zero-filled buffer of `count` elements owned by the pool.
  char* AllocNarrow(size_t count);
  wchar_t* AllocWide(size_t count);
  void Clear();
  size_t size() const { return narrow_.size() + wide_.size(); }

 private:
  std::vector<std::unique_ptr<char[]>> narrow_;
  std::vector<std::unique_ptr<wchar_t[]>> wide_;
};

// Each returns a static empty string (not owned by the pool) when there is
// nothing to return: a null input, a failed conversion, an empty Base64 input.
const wchar_t* ToWide(const char* text, ConversionPool& pool, UINT codePage);
const char* ToNarrow(const wchar_t* text, ConversionPool& pool, UINT codePage);
// Encodes the bytes up to the first NUL.
const char* Base64Encode(ConversionPool& pool, const char* bytes);
// Decoded bytes, NUL-terminated; the static empty string for text that is
// empty or not canonical Base64.
const char* Base64Decode(const char* text, ConversionPool& pool);
