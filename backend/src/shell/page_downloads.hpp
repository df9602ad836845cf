#pragma once

namespace halvicor::shell {

class WebPage;

// Saves what the page hands out as a download (a ticket's attachment, made
// from bytes the page already holds) where the user chooses in the save
// dialog. The page itself never navigates to it. Only the page's own
// downloads are taken: anything else, such as an address on the network, is
// refused, so that nothing reaches the disk that the page did not produce.
void save_page_downloads(WebPage& page);

}  // namespace halvicor::shell
