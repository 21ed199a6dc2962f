#include "salida/imprenta.h"

#include <algorithm>
#include <new>

#include "common/invariante.h"
#include "hilos/hilos.h"

namespace quimeral {

bool Bloque::Reservar(std::size_t iBytes) {
  // Room for the block and the widest integer past it.
  pTexto_.reset(static_cast<char*>(std::malloc(iBytes + kMaxDigitos)));
  iReservado_ = pTexto_ ? iBytes + kMaxDigitos : 0;
  iLleno_ = 0;
  return pTexto_ != nullptr;
}

void Bloque::Empezar(Salida* pDirecto) {
  iLleno_ = 0;
  piElegidos.clear();
  pDirecto_ = pDirecto;
}

void Bloque::TextoSinSitio(std::string_view sTexto) {
  HacerSitio(sTexto.size());
  // Still no room only in a block going straight out, now emptied: a text
  // longer than its buffer follows what it held.
  if (sTexto.size() > iReservado_ - iLleno_) return pDirecto_->Texto(sTexto);
  std::memcpy(pTexto_.get() + iLleno_, sTexto.data(), sTexto.size());
  iLleno_ += sTexto.size();
}

void Bloque::HacerSitio(std::size_t n) {
  if (pDirecto_ != nullptr) {
    pDirecto_->Texto(Contenido());
    iLleno_ = 0;
    return;
  }
  // The cut promised this block less text: grow rather than lose any.
  const std::size_t iNuevo = std::max(2 * iReservado_, iLleno_ + n);
  void* p = std::realloc(pTexto_.get(), iNuevo);
  if (p == nullptr) throw std::bad_alloc();
  (void)pTexto_.release();
  pTexto_.reset(static_cast<char*>(p));
  iReservado_ = iNuevo;
}

struct Imprenta::Trabajo {
  Salida& oSalida;
  const std::size_t iElementos;
  const Cortar& fCortar;
  const Formatear& fFormatear;
  const Entregar& fEntregar;
  std::size_t iCortado = 0;     // the first element in no block yet
  std::uint64_t iBloques = 0;   // blocks cut so far
  std::uint64_t iEscritos = 0;  // blocks written so far, all in order
  bool bEscribiendo = false;    // some thread is writing blocks
  bool bParar = false;          // a write failed
};

Imprenta::Imprenta(std::size_t iHilos, std::size_t iBytes)
    : iBytes_(std::max(iBytes, kMinBytes)), oCuadrilla_(std::min(iHilos, kTopeDeHilos)) {
  const std::size_t iVentana = kBloquesPorHilo * oCuadrilla_.Hilos();
  for (std::size_t i = 0; i < iVentana + oCuadrilla_.Hilos(); ++i) {
    auto p = std::unique_ptr<Bloque>(new (std::nothrow) Bloque);
    if (p == nullptr || !p->Reservar(iBytes_)) return;  // not ready
    oLibres_.push_back(p.get());
    oBloques_.push_back(std::move(p));
  }
  oVentana_.resize(iVentana);
}

std::size_t Imprenta::HilosPara(const Salida& oSalida) {
  const std::size_t iPedidos = oSalida.ComoRepartir().iHilos;
  return std::min(iPedidos != 0 ? iPedidos : NucleosDisponibles(), kTopeDeHilos);
}

bool Imprenta::Conviene(const Salida& oSalida, std::size_t iCota) {
  if (oSalida.Descarta()) return false;
  const std::size_t iBytes = std::max(oSalida.ComoRepartir().iBytes, kMinBytes);
  return iCota / kBloquesMinimos >= iBytes && HilosPara(oSalida) > 1;
}

bool Imprenta::FormatearEnOrden(Salida& oSalida, std::size_t iElementos, const Cortar& fCortar,
                                const Formatear& fFormatear, const Entregar& fEntregar) {
  if (!Lista()) std::abort();  // the caller was to format the text itself
  Trabajo t{oSalida, iElementos, fCortar, fFormatear, fEntregar};
  oCuadrilla_.Repartir([&] { Trabajar(t); });
  return !t.bParar && oSalida.Bien();
}

void Imprenta::Trabajar(Trabajo& t) {
  std::unique_lock<std::mutex> oLlave(oCerrojo_);
  for (;;) {
    if (!t.bEscribiendo && PorEscribir(t)) {
      EscribirListos(t, oLlave);
      continue;
    }
    if (t.bParar) return;
    if (t.iCortado < t.iElementos && t.iBloques - t.iEscritos < oVentana_.size()) {
      Ranura& r = CortarBloque(t);
      if (!r.bDirecto) Intentar(t, r, oLlave);
      continue;
    }
    if (Ranura* r = Atascada(t)) {
      Intentar(t, *r, oLlave);
      continue;
    }
    // The blocks still being formatted are written by their threads.
    if (t.iCortado == t.iElementos) return;
    oHaySitio_.wait(oLlave);
  }
}

bool Imprenta::PorEscribir(Trabajo& t) {
  return !t.bParar && t.iEscritos < t.iBloques && En(t.iEscritos).eEstado == Estado::kListo;
}

void Imprenta::EscribirListos(Trabajo& t, std::unique_lock<std::mutex>& oLlave) {
  // The oldest block is done, and maybe some after it: all of those go out
  // at once, and the lock is taken once for the lot.
  t.bEscribiendo = true;
  do {
    std::uint64_t iHasta = t.iEscritos;
    while (iHasta < t.iBloques && En(iHasta).eEstado == Estado::kListo) ++iHasta;
    oLlave.unlock();
    bool bBien = true;
    for (std::uint64_t b = t.iEscritos; b < iHasta && bBien; ++b) bBien = Escribir(t, En(b));
    oLlave.lock();
    for (; t.iEscritos < iHasta; ++t.iEscritos) {
      Ranura& r = En(t.iEscritos);
      oLibres_.push_back(r.pTexto);
      r.eEstado = Estado::kLibre;
    }
    t.bParar = t.bParar || !bBien;
    oHaySitio_.notify_all();
  } while (PorEscribir(t));
  t.bEscribiendo = false;
}

Bloque* Imprenta::TomarLibre() {
  QUIMERAL_INVARIANTE(!oLibres_.empty(), "a buffer is free for every block and attempt");
  Bloque* p = oLibres_.back();
  oLibres_.pop_back();
  return p;
}

Imprenta::Ranura& Imprenta::CortarBloque(Trabajo& t) {
  Ranura& r = En(t.iBloques);
  QUIMERAL_INVARIANTE(t.iBloques - t.iEscritos < oVentana_.size() && r.eEstado == Estado::kLibre,
                      "a block is cut into a slot of the window that was written");
  r.iBloque = t.iBloques++;
  r.iDesde = t.iCortado;
  const std::size_t iHasta = t.fCortar(r.iDesde, iBytes_);
  r.bDirecto = iHasta <= r.iDesde;
  r.iHasta = r.bDirecto ? r.iDesde + 1 : std::min(iHasta, t.iElementos);
  r.iIntentos = 0;
  t.iCortado = r.iHasta;
  if (r.bDirecto) {
    // Formatted by the thread that writes it, into this buffer.
    r.pTexto = TomarLibre();
    r.eEstado = Estado::kListo;
  } else {
    r.eEstado = Estado::kFormateando;
  }
  return r;
}

void Imprenta::Intentar(Trabajo& t, Ranura& r, std::unique_lock<std::mutex>& oLlave) {
  const std::uint64_t iBloque = r.iBloque;
  const std::size_t iDesde = r.iDesde;
  const std::size_t iHasta = r.iHasta;
  ++r.iIntentos;
  Bloque* p = TomarLibre();
  oLlave.unlock();
  p->Empezar(nullptr);
  t.fFormatear(iDesde, iHasta, *p);
  oLlave.lock();
  if (r.iBloque == iBloque && r.eEstado == Estado::kFormateando) {
    r.pTexto = p;
    r.eEstado = Estado::kListo;
  } else {
    oLibres_.push_back(p);  // another attempt was done first
  }
}

Imprenta::Ranura* Imprenta::Atascada(const Trabajo& t) {
  // Only the oldest holds the others back; the rest are surely on their way.
  if (t.iEscritos == t.iBloques) return nullptr;
  Ranura& r = En(t.iEscritos);
  return r.eEstado == Estado::kFormateando && r.iIntentos < kMaxIntentos ? &r : nullptr;
}

bool Imprenta::Escribir(Trabajo& t, Ranura& r) {
  if (r.bDirecto) {
    r.pTexto->Empezar(&t.oSalida);
    t.fFormatear(r.iDesde, r.iHasta, *r.pTexto);
  }
  t.oSalida.Texto(r.pTexto->Contenido());
  if (!t.oSalida.Bien()) return false;
  if (t.fEntregar) t.fEntregar(r.iDesde, r.iHasta, *r.pTexto);
  return true;
}

}  // namespace quimeral
