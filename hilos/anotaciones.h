// Which lock guards what, said to the compiler: clang checks it
// (-Wthread-safety) wherever threads share state; other compilers see
// nothing. Names as in clang's thread-safety analysis.
#pragma once

#if defined(__clang__)
#define QUIMERAL_ATRIBUTO_DE_HILOS(x) __attribute__((x))
#else
#define QUIMERAL_ATRIBUTO_DE_HILOS(x)
#endif

// A type that is a lock, and one whose objects hold a lock while they live.
#define CAPABILITY(x) QUIMERAL_ATRIBUTO_DE_HILOS(capability(x))
#define SCOPED_CAPABILITY QUIMERAL_ATRIBUTO_DE_HILOS(scoped_lockable)
// Data read and written only with the lock held.
#define GUARDED_BY(x) QUIMERAL_ATRIBUTO_DE_HILOS(guarded_by(x))
// Functions called with the lock held, or without it.
#define REQUIRES(...) QUIMERAL_ATRIBUTO_DE_HILOS(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) QUIMERAL_ATRIBUTO_DE_HILOS(locks_excluded(__VA_ARGS__))
// Functions that take the lock, or let it go.
#define ACQUIRE(...) QUIMERAL_ATRIBUTO_DE_HILOS(acquire_capability(__VA_ARGS__))
#define RELEASE(...) QUIMERAL_ATRIBUTO_DE_HILOS(release_capability(__VA_ARGS__))
