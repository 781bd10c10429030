// The C++20 coroutine library names, also where the standard library has only
// the experimental header (libc++ 13, as in the browser toolchain): there the
// names are aliased into std, which clang 14 accepts for the coroutine traits.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
