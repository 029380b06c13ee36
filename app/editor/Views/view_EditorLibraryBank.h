#pragma once

// The two banks of the console's library screen, as the library models and
// the library file drop read "_Bank" from the "View_ServiceLibrary" holder.
namespace ZORVAN {

enum class ZorvanLibraryBank : int { A = 0, B = 1 };

}  // namespace ZORVAN
