/*
 * Builds a title's settings text: "/a/b.ini" with K set to 5 gives "b.ini --set K=5".
 */
#include "viz/rotulo.h"

namespace quimeral::viz {

std::string Origen(const Rotulo& r) {
  std::string s = r.sArchivo;
  if (!s.empty() && s.front() == '/') s = s.substr(s.find_last_of('/') + 1);
  for (const auto& [sClave, iValor] : r.oAjustes) {
    s += " --set " + sClave + "=" + std::to_string(iValor);
  }
  return s;
}

}  // namespace quimeral::viz
