/*
 * Turns a RunRecord into compact JSON text and back. EncodeRunRecord builds the object from small
 * writers, and DecodeRunRecord takes it apart with a matching reader for each, so a change to one
 * side needs the same change to the other. The readers check a value's type before using it and
 * return false at the first mismatch, which refuses the whole text.
 */
#include "setup/engine/recovery/run_record.h"

#include <json/value.h>

#include "sys/json/json_text.h"
#include "sys/text/number_text.h"
#include "sys/text/utf8_text.h"

namespace {

// Written into each record and compared for equality when decoding, so raising it makes records
// already on disk unreadable.
constexpr int kFormat = 1;
const char kHexDigits[] = "0123456789abcdef";

// Two lower-case digits a byte, high half first: 0x4f gives "4f". The loop takes unsigned char
// because a byte from 0x80 up could be negative as a plain char and index outside the digits.
std::string Hex(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (unsigned char byte : bytes) {
    text += kHexDigits[byte >> 4];
    text += kHexDigits[byte & 15];
  }
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reverses Hex: "4f" gives 4 * 16 + 15 = 79. The check for an even length keeps text[i + 1] within
// the text, and capital digits are refused, as Hex writes none. After a failure `bytes` may hold
// the part already read.
bool FromHex(const std::string& text, std::string& bytes) {
  if (text.size() % 2) return false;
  bytes.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes += static_cast<char>(high * 16 + low);
  }
  return true;
}

Json::Value Text(const std::wstring& text) { return Json::Value(Utf16ToUtf8(text)); }

bool ReadText(const Json::Value& value, std::wstring& text) {
  return value.isString() && Utf8ToUtf16Strict(value.asString(), text);
}

Json::Value TextList(const std::vector<std::wstring>& texts) {
  Json::Value list(Json::arrayValue);
  for (const std::wstring& text : texts) list.append(Text(text));
  return list;
}

// Keeps the order of the elements. One bad element fails the list, and `texts` then holds those
// before it.
bool ReadTextList(const Json::Value& value, std::vector<std::wstring>& texts) {
  if (!value.isArray()) return false;
  texts.clear();
  for (const Json::Value& element : value) {
    std::wstring text;
    if (!ReadText(element, text)) return false;
    texts.push_back(std::move(text));
  }
  return true;
}

Json::Value KeyValue(const RecordedKey& key) {
  Json::Value object(Json::objectValue);
  object["existed"] = key.existed;
  Json::Value values(Json::arrayValue);
  for (const RecordedValue& value : key.values) {
    Json::Value element(Json::objectValue);
    element["name"] = Text(value.name);
    element["type"] = value.type;
    element["data"] = Hex(value.data);
    values.append(element);
  }
  object["values"] = values;
  return object;
}

bool ReadKey(const Json::Value& object, RecordedKey& key) {
  // isObject comes first, since JsonCpp allows a look-up by name only on an object or null. A
  // missing member reads as null and so fails its own type check.
  if (!object.isObject() || !object["existed"].isBool() || !object["values"].isArray()) return false;
  key.existed = object["existed"].asBool();
  key.values.clear();
  for (const Json::Value& element : object["values"]) {
    RecordedValue value;
    // isUInt refuses a negative type or one beyond 32 bits, so the conversion below loses nothing.
    if (!element.isObject() || !ReadText(element["name"], value.name) || !element["type"].isUInt() ||
        !element["data"].isString() || !FromHex(element["data"].asString(), value.data)) {
      return false;
    }
    value.type = element["type"].asUInt();
    key.values.push_back(std::move(value));
  }
  return true;
}

Json::Value RegistrationValue(const RecordedRegistration& registration) {
  Json::Value object(Json::objectValue);
  object["uninstall"] = KeyValue(registration.uninstall);
  object["product"] = KeyValue(registration.product);
  return object;
}

bool ReadRegistration(const Json::Value& object, RecordedRegistration& registration) {
  return object.isObject() && ReadKey(object["uninstall"], registration.uninstall) &&
         ReadKey(object["product"], registration.product);
}

}  // namespace

std::wstring AreaFolderName(size_t index) { return HexText(index, 1, false); }

std::string EncodeRunRecord(const RunRecord& record) {
  Json::Value object(Json::objectValue);
  object["format"] = kFormat;
  object["kind"] = record.kind == RunKind::kUninstall ? "uninstall" : "install";
  object["folder"] = Text(record.folder);
  object["committed"] = record.committed;
  // Written only once it has begun, so that the records of earlier versions
  // read the same.
  if (record.takeBack == TakeBackStage::kPuttingBack) object["takeBack"] = "putting back";
  object["before"] = RegistrationValue(record.before);
  // Left out until the run is committed; DecodeRunRecord asks for it under the same condition.
  if (record.committed) object["after"] = RegistrationValue(record.after);
  // The order matters: the place of a folder in this list is the index that names its sub-folder.
  object["areas"] = TextList(record.areas);
  object["madeFiles"] = TextList(record.madeFiles);
  object["madeFolders"] = TextList(record.madeFolders);
  object["earlierFolders"] = TextList(record.earlierFolders);
  object["createdParents"] = TextList(record.createdParents);
  Json::Value aside(Json::arrayValue);
  for (const RunRecord::MovedAside& moved : record.movedAside) {
    Json::Value pair(Json::arrayValue);
    pair.append(Text(moved.original));
    pair.append(Text(moved.aside));
    aside.append(pair);
  }
  object["movedAside"] = aside;
  // Written even when empty, because DecodeRunRecord insists on a string here for either kind.
  object["removal"] = record.removal;
  return WriteCompactJson(object);
}

// Everything is gathered in `read` and moved to `record` at the very end, so a failed call leaves
// the caller's record as it was. Members it does not know are ignored.
bool DecodeRunRecord(std::string_view text, RunRecord& record) {
  Json::Value object;
  if (!ParseJson(text, object) || !object.isObject()) return false;
  if (!object["format"].isInt() || object["format"].asInt() != kFormat) return false;
  RunRecord read;
  const Json::Value& kind = object["kind"];
  if (!kind.isString() || (kind.asString() != "install" && kind.asString() != "uninstall")) return false;
  read.kind = kind.asString() == "uninstall" ? RunKind::kUninstall : RunKind::kInstall;
  // An empty folder is refused along with a missing one, so a decoded record names some folder.
  if (!ReadText(object["folder"], read.folder) || read.folder.empty()) return false;
  if (!object["committed"].isBool()) return false;
  read.committed = object["committed"].asBool();
  // Absent means the taking back has not begun. Any other text is refused rather than read as not
  // begun, because that stage would allow the made files to be deleted again, at paths that may
  // hold the earlier files by then.
  const Json::Value& takeBack = object["takeBack"];
  if (takeBack.isString() && takeBack.asString() == "putting back") {
    read.takeBack = TakeBackStage::kPuttingBack;
  } else if (!takeBack.isNull()) {
    return false;
  }
  if (!ReadRegistration(object["before"], read.before)) return false;
  // An uncommitted record may lack "after"; if it has one, it is not read and read.after stays
  // empty.
  if (read.committed && !ReadRegistration(object["after"], read.after)) return false;
  if (!ReadTextList(object["areas"], read.areas) || !ReadTextList(object["madeFiles"], read.madeFiles) ||
      !ReadTextList(object["madeFolders"], read.madeFolders) ||
      !ReadTextList(object["earlierFolders"], read.earlierFolders)) {
    return false;
  }
  // Kept since a later version: a record without it made none.
  if (object.isMember("createdParents") && !ReadTextList(object["createdParents"], read.createdParents))
    return false;
  // A record that moved nothing aside still carries an empty array, so a missing list is refused.
  if (!object["movedAside"].isArray()) return false;
  for (const Json::Value& pair : object["movedAside"]) {
    RunRecord::MovedAside moved;
    // Exactly two texts, the original path first and the aside path second, in the order
    // EncodeRunRecord appends them.
    if (!pair.isArray() || pair.size() != 2 || !ReadText(pair[0], moved.original) || !ReadText(pair[1], moved.aside))
      return false;
    read.movedAside.push_back(std::move(moved));
  }
  if (!object["removal"].isString()) return false;
  read.removal = object["removal"].asString();
  record = std::move(read);
  return true;
}
