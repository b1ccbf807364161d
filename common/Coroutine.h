#pragma once
// C++20 coroutines under one name, std::coroutine_handle and friends, whichever the library
// has: the browser's C++ library still keeps them in <experimental/coroutine>.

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
