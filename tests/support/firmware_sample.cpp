// The program whose image the firmware tests send to the boot loader. It is
// never run: it only has to give objcopy a loadable image at a high address.

extern "C" [[noreturn]] void _start()
{
    for (;;) {
    }
}
