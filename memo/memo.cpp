// The memo pad (being built).
#include "memo/memo.h"

void memo_pad(const std::string&, OutputProfile&) {}
void print_memo(OutputProfile&) {}
