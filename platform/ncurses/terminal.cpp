// Terminal backend (placeholder until implemented).
#include "platform/screen.h"
