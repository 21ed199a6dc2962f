// quimeral: builds a random world from a settings file and runs its survival
// cycles; with options, the lab around it. The work is all in lab/.
#include "lab/programa.h"

int main(int argc, char** argv) { return quimeral::lab::Programa(argc, argv); }
