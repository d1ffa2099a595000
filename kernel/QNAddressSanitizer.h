#pragma once
// QN_ADDRESS_SANITIZER is 1 in a build with the address sanitizer: the kernel's small-block
// pools then leave every block to the global heap, where the sanitizer sees each lifetime.

#if defined(__SANITIZE_ADDRESS__)
#define QN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QN_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef QN_ADDRESS_SANITIZER
#define QN_ADDRESS_SANITIZER 0
#endif
