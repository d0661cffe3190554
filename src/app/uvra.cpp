// uvra: the service utility on a real adapter, through hidapi.

#include "link/usb.h"
#include "platform/hidapi_backend.h"
#include "store/location/log_location.h"
#include "ui/shell/program.h"

int main(int argc, char** argv) {
  const auto backend = platform::MakeHidapiBackend({USB::AdapterVendorID, USB::AdapterProductID});
  return ui::RunProgram(argc, argv, *backend, store::LogKind::Device);
}
