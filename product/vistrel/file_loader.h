#pragma once
// CXFileLoader: the product's resources, from the package "res.data" or from
// a folder of loose files (during development, or as patches beside the
// package).

#include <map>
#include <string>

#include "product/vistrel/vistrel_api.h"

class VISTREL_API CXFileLoader {
 public:
  static CXFileLoader* GetSingleton();

  // fromPackage 1: `path` is a package file, read into memory now; 0: `path`
  // is a folder of loose files. looseOverride 1: a loose file in the
  // package's folder takes precedence over the packed one. 1 on success, 0
  // when the package is missing or damaged (nothing is then served from it).
  int Init(const std::wstring& path, int fromPackage, int looseOverride);
  // The bytes of a resource by its relative name ("skin/main.png").
  bool GetFile(const std::string& name, std::string& bytes) const;

 private:
  CXFileLoader() = default;
  bool ReadLooseFile(const std::string& name, std::string& bytes) const;

  std::wstring folder_;
  bool fromPackage_ = false;
  bool looseOverride_ = false;
  std::map<std::string, std::string> entries_;  // of the package
};
