/*
 * Fills a world's unsigned counts and bounds from the signed settings it holds.
 */
#include "sim/bloques.h"

#include "common/enteros.h"

namespace quimeral {

void CopiarCuentas(Mundo& m) {
  const Configuracion& c = m.oConfig;
  // The bits stay and the sign goes: iTotalAmb = -1 becomes a count of 4294967295.
  m.iNumAmbientes = SinSigno(c.iTotalAmb);
  m.iNumTipos = SinSigno(c.iTotalTip);
  m.iNumMateriales = SinSigno(c.iTotalMat);
  m.iNumEspecies = SinSigno(c.iTotalEsp);
  m.iTiposPorEspecie = SinSigno(c.iTipMatEsp);
  m.iMaxPorTipo = SinSigno(c.iMaxMatTip);
  m.iNumOrganismos = SinSigno(c.iTotalOrg);
  m.iXmin = SinSigno(c.iXmin);
  m.iYmin = SinSigno(c.iYmin);
  m.iXmax = SinSigno(c.iXmax);
  m.iYmax = SinSigno(c.iYmax);
}

}  // namespace quimeral
