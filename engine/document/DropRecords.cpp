#include "document/DropRecords.h"
