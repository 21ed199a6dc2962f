// The batch kernel for the avx512 instruction set (flags in CMakeLists.txt).
#define QUIMERAL_NUCLEO nucleo_avx512
#define QUIMERAL_CARRILES 16
#define QUIMERAL_ANCHAS 4
#include "expr/nucleo_cuerpo.h"
