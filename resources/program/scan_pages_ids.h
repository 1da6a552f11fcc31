// Resource ids of the scan_pages.
#pragma once
