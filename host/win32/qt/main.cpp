#include "host_main.h"
#include "qt_embedding.h"

// Qt's entry point for GUI programs calls this; the host reads the command line itself.
int main(int, char **)
{
    host::win32::QtEmbedding embedding;
    return host::win32::runHost(embedding);
}
