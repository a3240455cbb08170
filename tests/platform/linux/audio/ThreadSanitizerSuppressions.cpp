// What ThreadSanitizer cannot judge in the libraries it does not see into.
#if defined(__SANITIZE_THREAD__)
#define BELLWICK_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define BELLWICK_UNDER_TSAN 1
#endif
#endif

#ifdef BELLWICK_UNDER_TSAN
// libpulse creates some of its mutexes lazily on whichever thread comes first and publishes
// them with atomics of its own, which are invisible from outside: the first lock on another
// thread then looks unordered with the allocation.
extern "C" const char* __tsan_default_suppressions() { return "race:pa_mutex_lock\n"; }
#endif
