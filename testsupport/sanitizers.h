#pragma once
// Whether this build runs under AddressSanitizer, as GCC (__SANITIZE_ADDRESS__) or clang
// (__has_feature) announce it. Tests that measure memory skip the measure then: the sanitizer's
// shadow memory and the freed memory it holds back say nothing about the code under test.

#if defined(__SANITIZE_ADDRESS__)
#define PELMO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELMO_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef PELMO_ADDRESS_SANITIZER
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
