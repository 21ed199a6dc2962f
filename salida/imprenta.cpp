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
  bLista_ = true;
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
  const Trabajo t{oSalida, iElementos, fCortar, fFormatear, fEntregar};
  {
    const Llave oLlave(oCerrojo_);
    iCortado_ = 0;
    iBloques_ = 0;
    iEscritos_ = 0;
    bEscribiendo_ = false;
    bParar_ = false;
  }
  oCuadrilla_.Repartir([&] { Trabajar(t); });
  const Llave oLlave(oCerrojo_);
  return !bParar_ && oSalida.Bien();
}

void Imprenta::Trabajar(const Trabajo& t) {
  Llave oLlave(oCerrojo_);
  for (;;) {
    if (!bEscribiendo_ && PorEscribir()) {
      EscribirListos(t);
      continue;
    }
    if (bParar_) return;
    if (iCortado_ < t.iElementos && iBloques_ - iEscritos_ < oVentana_.size()) {
      Ranura& r = CortarBloque(t);
      if (!r.bDirecto) Intentar(t, r);
      continue;
    }
    if (Ranura* r = Atascada()) {
      Intentar(t, *r);
      continue;
    }
    // The blocks still being formatted are written by their threads.
    if (iCortado_ == t.iElementos) return;
    oLlave.Esperar(oHaySitio_);
  }
}

bool Imprenta::PorEscribir() {
  return !bParar_ && iEscritos_ < iBloques_ && En(iEscritos_).eEstado == Estado::kListo;
}

void Imprenta::EscribirListos(const Trabajo& t) {
  // The oldest block is done, and maybe some after it: all of those go out
  // at once, and the lock is taken once for the lot. Only this thread
  // touches the done blocks until they are given back.
  bEscribiendo_ = true;
  do {
    const std::uint64_t iDesde = iEscritos_;
    std::uint64_t iHasta = iDesde;
    while (iHasta < iBloques_ && En(iHasta).eEstado == Estado::kListo) ++iHasta;
    Ranura* const pVentana = oVentana_.data();
    const std::size_t iVentana = oVentana_.size();
    bool bBien = true;
    {
      const Suelta oSuelta(oCerrojo_);
      for (std::uint64_t b = iDesde; b < iHasta && bBien; ++b) {
        bBien = Escribir(t, pVentana[b % iVentana]);
      }
    }
    for (; iEscritos_ < iHasta; ++iEscritos_) {
      Ranura& r = En(iEscritos_);
      oLibres_.push_back(r.pTexto);
      r.eEstado = Estado::kLibre;
    }
    bParar_ = bParar_ || !bBien;
    oHaySitio_.notify_all();
  } while (PorEscribir());
  bEscribiendo_ = false;
}

Bloque* Imprenta::TomarLibre() {
  QUIMERAL_INVARIANTE(!oLibres_.empty(), "a buffer is free for every block and attempt");
  Bloque* p = oLibres_.back();
  oLibres_.pop_back();
  return p;
}

Imprenta::Ranura& Imprenta::CortarBloque(const Trabajo& t) {
  Ranura& r = En(iBloques_);
  QUIMERAL_INVARIANTE(iBloques_ - iEscritos_ < oVentana_.size() && r.eEstado == Estado::kLibre,
                      "a block is cut into a slot of the window that was written");
  r.iBloque = iBloques_++;
  r.iDesde = iCortado_;
  const std::size_t iHasta = t.fCortar(r.iDesde, iBytes_);
  r.bDirecto = iHasta <= r.iDesde;
  r.iHasta = r.bDirecto ? r.iDesde + 1 : std::min(iHasta, t.iElementos);
  r.iIntentos = 0;
  iCortado_ = r.iHasta;
  if (r.bDirecto) {
    // Formatted by the thread that writes it, into this buffer.
    r.pTexto = TomarLibre();
    r.eEstado = Estado::kListo;
  } else {
    r.eEstado = Estado::kFormateando;
  }
  return r;
}

void Imprenta::Intentar(const Trabajo& t, Ranura& r) {
  const std::uint64_t iBloque = r.iBloque;
  const std::size_t iDesde = r.iDesde;
  const std::size_t iHasta = r.iHasta;
  ++r.iIntentos;
  Bloque* p = TomarLibre();
  {
    const Suelta oSuelta(oCerrojo_);
    p->Empezar(nullptr);
    t.fFormatear(iDesde, iHasta, *p);
  }
  if (r.iBloque == iBloque && r.eEstado == Estado::kFormateando) {
    r.pTexto = p;
    r.eEstado = Estado::kListo;
  } else {
    oLibres_.push_back(p);  // another attempt was done first
  }
}

Imprenta::Ranura* Imprenta::Atascada() {
  // Only the oldest holds the others back; the rest are surely on their way.
  if (iEscritos_ == iBloques_) return nullptr;
  Ranura& r = En(iEscritos_);
  return r.eEstado == Estado::kFormateando && r.iIntentos < kMaxIntentos ? &r : nullptr;
}

bool Imprenta::Escribir(const Trabajo& t, Ranura& r) {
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
