#pragma once

// Clang's thread-safety analysis (-Wthread-safety): which lock a member needs and which calls
// take or need it, checked at compile time. Other compilers read nothing.
#if defined(__clang__)
#define BW_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define BW_THREAD_ANNOTATION(x)
#endif

#define BW_CAPABILITY(name) BW_THREAD_ANNOTATION(capability(name))
#define BW_SCOPED_CAPABILITY BW_THREAD_ANNOTATION(scoped_lockable)
#define BW_GUARDED_BY(x) BW_THREAD_ANNOTATION(guarded_by(x))
#define BW_REQUIRES(...) BW_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define BW_EXCLUDES(...) BW_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define BW_ACQUIRE(...) BW_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define BW_RELEASE(...) BW_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define BW_ASSERT_CAPABILITY(x) BW_THREAD_ANNOTATION(assert_capability(x))
// For the guards themselves, whose bodies the analysis cannot follow.
#define BW_NO_THREAD_SAFETY_ANALYSIS BW_THREAD_ANNOTATION(no_thread_safety_analysis)
