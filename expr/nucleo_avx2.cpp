// The batch kernel for the avx2 instruction set (flags in CMakeLists.txt).
#define QUIMERAL_NUCLEO nucleo_avx2
#define QUIMERAL_CARRILES 8
#define QUIMERAL_ANCHAS 4
#include "expr/nucleo_cuerpo.h"
