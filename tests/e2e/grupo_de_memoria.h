// A memory control group of a test's own, with a limit, removed when it
// goes: what a run that must meet a container's limit is moved into.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace quimeral::e2e {

class GrupoDeMemoria {
 public:
  // A group limited to iBytes. Under cgroup v1 it is made inside the group
  // this process is in, whose limits then bind it too; under v2 under the
  // root, as a v2 group that holds processes gives no controller to its
  // children. When none can be made (no memory controller, no permission,
  // no delegation), Carpeta() is empty and Motivo() says why.
  explicit GrupoDeMemoria(std::uint64_t iBytes);
  ~GrupoDeMemoria();
  GrupoDeMemoria(const GrupoDeMemoria&) = delete;
  GrupoDeMemoria& operator=(const GrupoDeMemoria&) = delete;

  const std::filesystem::path& Carpeta() const { return oCarpeta_; }
  const std::string& Motivo() const { return sMotivo_; }

 private:
  std::filesystem::path oCarpeta_;
  std::string sMotivo_;
};

}  // namespace quimeral::e2e
