#pragma once
// Call trace of the product libraries. When the environment variable
// ZANTIC_TRACE_FILE names a file, every traced operation appends one UTF-8
// line to "<that name>.<process id>": the process id, the operation and its
// arguments, separated by tabs. Each process writes a file of its own, since
// appends of two processes to one file may tear lines (Wine's are not
// atomic); readers gather the files "<that name>.*".

#include <windows.h>

#include <initializer_list>
#include <string>

namespace product_trace {

inline constexpr wchar_t kTraceFileVariable[] = L"ZANTIC_TRACE_FILE";

void Trace(const wchar_t* operation, std::initializer_list<std::wstring> arguments = {});

std::wstring Number(long long value);
std::wstring Unsigned(unsigned long long value);
std::wstring Hex(unsigned long long value);

}  // namespace product_trace
