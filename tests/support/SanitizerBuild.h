#pragma once

// Which sanitizer, if any, this test program runs under: the build's own options
// (PLONKWERK_SANITIZE, PLONKWERK_TSAN) name theirs, and the compilers' own markers catch
// sanitizer flags given by hand. GCC marks address and thread sanitizing; clang answers
// __has_feature for those and for memory sanitizing. Neither marks undefined-behaviour
// sanitizing, which only the build's option names.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PK_TEST_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(hwaddress_sanitizer)
#define PK_TEST_SANITIZED_ALLOCATOR 1
#endif
#endif

namespace pk::test
{

/** True when a sanitizer supplies the allocator (malloc, free and operator new), so that a test
    program cannot put its own in their place. */
#if defined(PK_TEST_SANITIZED_ALLOCATOR)
inline constexpr bool sanitizerOwnsTheAllocator = true;
#else
inline constexpr bool sanitizerOwnsTheAllocator = false;
#endif

/** True under any sanitizer, also one that leaves the allocator alone. */
#if defined(PK_TEST_SANITIZED_ALLOCATOR) || defined(PLONKWERK_SANITIZER)
inline constexpr bool builtWithSanitizer = true;
#else
inline constexpr bool builtWithSanitizer = false;
#endif

/** The sanitizers named by the build, or a general name for ones given by hand; "" without. */
#if defined(PLONKWERK_SANITIZER)
inline constexpr const char* sanitizerName = PLONKWERK_SANITIZER;
#elif defined(PK_TEST_SANITIZED_ALLOCATOR)
inline constexpr const char* sanitizerName = "a sanitizer";
#else
inline constexpr const char* sanitizerName = "";
#endif

} // namespace pk::test
