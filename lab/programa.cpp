#include "lab/programa.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <functional>
#include <new>
#include <stdexcept>
#include <utility>

#include "archivos/rutas.h"
#include "common/parada.h"
#include "common/traduccion.h"
#include "hilos/hilos.h"
#include "lab/archivos_de_opciones.h"
#include "lab/barridos/barrido.h"
#include "lab/corridas/correr.h"
#include "lab/experimentos/ejecutar.h"
#include "lab/opciones.h"

namespace quimeral::lab {

namespace {

// A standard descriptor the caller left closed would be taken by the first
// file opened, which would then receive text meant for another stream. Each
// is held by /dev/null instead; standard output read-only, so that writing
// to it fails (EBADF) just as writing to a closed descriptor does.
void OcuparDescriptoresCerrados() {
  for (int iDescriptor = STDIN_FILENO; iDescriptor <= STDERR_FILENO; ++iDescriptor) {
    if (fcntl(iDescriptor, F_GETFD) != -1 || errno != EBADF) continue;
    const int iNulo = open("/dev/null", iDescriptor == STDERR_FILENO ? O_WRONLY : O_RDONLY);
    if (iNulo < 0 || iNulo == iDescriptor) continue;  // the lowest free one is this one
    dup2(iNulo, iDescriptor);
    close(iNulo);
  }
}

// What the options ask for, up to what stops it.
Resultado Despachar(int argc, const char* const* argv) {
  // A reader that goes away, or a file that reaches its size limit, must
  // show up as a failed write, not kill us.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  Opciones oOpciones;
  if (Resultado r = Analizar(argc, argv, oOpciones); !r.Bien()) {
    // The usage line follows what is wrong, as a line of it: it is no
    // reason of its own.
    for (std::string& s : r.sMotivos) s.append("\n").append(LineaDeUso());
    return r;
  }
  if (!oOpciones.sRespuesta.empty()) return Imprimir(oOpciones.sRespuesta);
  if (oOpciones.bListarEntradas) {
    std::string sLista;
    if (Resultado r = ListaDeEntradas(oOpciones, sLista); !r.Bien()) return r;
    return Imprimir(sLista);
  }
  // A run that writes rows (files, a sweep's, an experiment's) stops
  // between two of them.
  if (oOpciones.oReplicas || !ArchivosPedidos(oOpciones).empty() ||
      oOpciones.oExperimento.Activo()) {
    AtenderParadas();
  }
  if (oOpciones.bRevisar) return Revisar(oOpciones);
  if (oOpciones.bMostrarAjustes) return MostrarAjustes(oOpciones);
  // Before anything is written, so that a refused run harms no file.
  const ArchivosDeLaCorrida oArchivos = ArchivosDe(oOpciones);
  if (std::string s = RevisarArchivos(oArchivos); !s.empty()) {
    return Resultado::Fallo(Estado::kRechazado, std::move(s));
  }
  if (std::string s = ArchivosQueNoSePuedenEscribir(oArchivos.oSalidas); !s.empty()) {
    return Resultado::Fallo(Estado::kSalidaFallida, std::move(s));
  }
  // The threads the process may use, decided once for the whole run.
  const std::uint32_t iNucleos = NucleosDisponibles();
  if (!oOpciones.oExperimento.sFilasAAgregar.empty()) return AgregarFilas(oOpciones);
  if (!oOpciones.oExperimento.sFilasDeSensibilidad.empty()) return SensibilidadDeFilas(oOpciones);
  if (oOpciones.oExperimento.Activo()) return EjecutarDiseno(oOpciones, iNucleos);
  if (oOpciones.oReplicas) return Barrer(oOpciones, iNucleos);
  return CorrerUnMundo(oOpciones, iNucleos);
}

}  // namespace

int SinExcepciones(const std::function<int()>& fCuerpo) {
  // Whatever runs out, the program ends with a status and a line that says
  // why (a vector's length_error is memory asked for that cannot be had).
  // The memory lines are written as the catalog holds them: there may be no
  // memory for a text.
  try {
    return fCuerpo();
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "quimeral: %s\n",
                 Traducir("not enough memory: the memory the run asks for could not be reserved"));
  } catch (const std::length_error&) {
    std::fprintf(stderr, "quimeral: %s\n",
                 Traducir("not enough memory: the run asks for more memory than fits"));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quimeral: %s\n", Tr("internal error: {0}", e.what()).c_str());
    return Codigo(Estado::kSalidaFallida);
  } catch (...) {  // thrown by code of no type of ours, it has nothing to tell
    std::fprintf(stderr, "quimeral: %s\n",
                 Traducir("internal error: an exception of unknown type"));
    return Codigo(Estado::kSalidaFallida);
  }
  return Codigo(Estado::kSinMemoria);
}

int Programa(int argc, const char* const* argv) {
  OcuparDescriptoresCerrados();
  ElegirIdiomaDelPrograma();
  return SinExcepciones([argc, argv] {
    // Whatever stopped the run is told here, and only here.
    const Resultado r = Despachar(argc, argv);
    for (const std::string& s : r.sMotivos) std::fprintf(stderr, "quimeral: %s\n", s.c_str());
    if (const int iSenal = SenalDeParada(); iSenal != 0) {
      std::fprintf(
          stderr, "quimeral: %s\n",
          Tr("stopped by {0}: the rows written are whole", iSenal == SIGINT ? "SIGINT" : "SIGTERM")
              .c_str());
      return 128 + iSenal;
    }
    return Codigo(r.eEstado);
  });
}

}  // namespace quimeral::lab
