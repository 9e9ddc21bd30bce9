// What jsoncpp's value class needs from jsoncpp's writer, for the programs.
//
// The value class turns numbers into text (asString) through the writer's
// number functions, and its toStyledString goes through the writer's
// builder; jsoncpp's writer is built on string streams, which bring the
// stream and locale machinery of the static C++ library (more than half of
// the installer's size). Linked as an object into a program, this file
// defines those entry points first, so that the linker never takes jsoncpp's
// writer from the library. Number texts are the same as jsoncpp's; any
// writer made here writes the compact text of sys/json/json_text.h without its
// line feed. Test programs and host tools link jsoncpp's writer instead.
#include <json/writer.h>

#include "sys/json/json_number_text.h"
#include "sys/json/json_text.h"

namespace Json {

String valueToString(LargestInt value) { return JsonIntegerText(value); }

String valueToString(LargestUInt value) { return JsonUnsignedText(value); }

String valueToString(double value, unsigned int precision, PrecisionType precisionType) {
  return JsonDoubleText(value, precision, precisionType == PrecisionType::decimalPlaces);
}

String writeString(StreamWriter::Factory const&, Value const& root) {
  String text = WriteCompactJson(root);
  text.pop_back();
  return text;
}

StreamWriter::StreamWriter() : sout_(nullptr) {}
StreamWriter::~StreamWriter() = default;
StreamWriter::Factory::~Factory() = default;

StreamWriterBuilder::StreamWriterBuilder() = default;
StreamWriterBuilder::~StreamWriterBuilder() = default;
// No stream writer exists without streams; writeString above needs none.
StreamWriter* StreamWriterBuilder::newStreamWriter() const { return nullptr; }

}  // namespace Json
