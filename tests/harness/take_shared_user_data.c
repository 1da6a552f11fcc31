/* Preloaded into a Wine start (tests/harness/loader_fails_once.sh): takes the address of the
   shared user data before Wine's loader maps it there, so the loader fails as it does now and
   then by chance when that address is taken, before any code of the program runs. */
#include <sys/mman.h>

__attribute__((constructor)) static void take_shared_user_data(void)
{
    mmap((void *)0x7ffe0000, 0x10000, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
}
