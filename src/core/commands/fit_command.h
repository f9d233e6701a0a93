// The fit command: fitting of the work contour behind a wait box.
#pragma once

void fit_with_wait_box();
void fit_contour_command();  // CMD_FIT_CONTOUR inside the command frame
