#include "sim/imprenta.h"

#include <algorithm>
#include <new>

#include "sim/hilos.h"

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
  iCuenta = 0;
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
    : iBytes_(std::max(iBytes, kMinBytes)), oCuadrilla_(std::min(iHilos, kMaxHilos)) {
  const std::size_t iVentana = kBloquesPorHilo * oCuadrilla_.Hilos();
  for (std::size_t i = 0; i < iVentana; ++i) {
    auto p = std::unique_ptr<Ranura>(new (std::nothrow) Ranura);
    if (p == nullptr || !p->oBloque.Reservar(iBytes_)) break;  // a smaller window
    oRanuras_.push_back(std::move(p));
  }
}

std::size_t Imprenta::HilosPara(const Salida& oSalida) {
  const std::size_t iPedidos = oSalida.ComoRepartir().iHilos;
  return std::min(iPedidos != 0 ? iPedidos : NucleosDisponibles(), kMaxHilos);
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
  const std::size_t iVentana = oRanuras_.size();
  const auto En = [&](std::uint64_t iBloque) -> Ranura& { return *oRanuras_[iBloque % iVentana]; };
  const auto PorEscribir = [&] {
    return !t.bParar && t.iEscritos < t.iBloques && En(t.iEscritos).eEstado == Estado::kListo;
  };
  std::unique_lock<std::mutex> oLlave(oCerrojo_);
  for (;;) {
    if (!t.bEscribiendo && PorEscribir()) {
      // Whoever finds the oldest block done writes it and those done after it.
      t.bEscribiendo = true;
      do {
        Ranura& r = En(t.iEscritos);
        oLlave.unlock();
        const bool bBien = Escribir(t, r);
        oLlave.lock();
        r.eEstado = Estado::kLibre;
        ++t.iEscritos;
        t.bParar = t.bParar || !bBien;
        oHaySitio_.notify_all();
      } while (PorEscribir());
      t.bEscribiendo = false;
      continue;
    }
    // Blocks being formatted are written by those formatting them.
    if (t.bParar || t.iCortado == t.iElementos) return;
    if (t.iBloques - t.iEscritos == iVentana) {
      oHaySitio_.wait(oLlave);
      continue;
    }
    Ranura& r = En(t.iBloques++);
    r.iDesde = t.iCortado;
    const std::size_t iHasta = t.fCortar(r.iDesde, iBytes_);
    r.bDirecto = iHasta <= r.iDesde;
    r.iHasta = r.bDirecto ? r.iDesde + 1 : std::min(iHasta, t.iElementos);
    t.iCortado = r.iHasta;
    if (r.bDirecto) {
      r.eEstado = Estado::kListo;  // formatted by the thread that writes it
      continue;
    }
    r.eEstado = Estado::kFormateando;
    oLlave.unlock();
    r.oBloque.Empezar(nullptr);
    t.fFormatear(r.iDesde, r.iHasta, r.oBloque);
    oLlave.lock();
    r.eEstado = Estado::kListo;
  }
}

bool Imprenta::Escribir(Trabajo& t, Ranura& r) {
  if (r.bDirecto) {
    r.oBloque.Empezar(&t.oSalida);
    t.fFormatear(r.iDesde, r.iHasta, r.oBloque);
  }
  t.oSalida.Texto(r.oBloque.Contenido());
  if (!t.oSalida.Bien()) return false;
  if (t.fEntregar) t.fEntregar(r.iDesde, r.iHasta, r.oBloque);
  return true;
}

}  // namespace quimeral
