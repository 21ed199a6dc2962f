// The batch kernel for the generico instruction set (flags in CMakeLists.txt).
#define QUIMERAL_NUCLEO nucleo_generico
#define QUIMERAL_CARRILES 4
#define QUIMERAL_ANCHAS 4
#include "expr/nucleo_cuerpo.h"
