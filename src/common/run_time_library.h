// A library loaded when it is first needed (dlopen) instead of with the program, and its functions
// looked up by name. It stays loaded for the rest of the process: threads it starts may outlive
// whatever used it.
#pragma once

#include <dlfcn.h>

#include <string>

namespace voxpile {

class RunTimeLibrary {
 public:
  // Loads `soname`; `label` names the library in failures ("SDL", "pocketsphinx").
  RunTimeLibrary(const char* soname, const char* label)
      : label_(label), handle_(dlopen(soname, RTLD_LAZY | RTLD_LOCAL)) {
    if (handle_ == nullptr) {
      const char* error = dlerror();
      failure_ = label_ + " is not installed: " + (error != nullptr ? error : soname);
    }
  }

  // Looks `name` up, in the library and in what it loaded with it; the first function missing is
  // the library's failure.
  template <typename Fn>
  void resolve(const char* name, Fn& function) {
    function = handle_ != nullptr ? reinterpret_cast<Fn>(dlsym(handle_, name)) : nullptr;
    if (function == nullptr && failure_.empty()) failure_ = "no " + std::string(name) + " in " + label_;
  }

  // Why the library cannot be used; empty when it can.
  const std::string& failure() const { return failure_; }

 private:
  std::string label_;
  void* handle_;
  std::string failure_;
};

}  // namespace voxpile
