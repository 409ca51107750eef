'use strict';
// Where the page is served over http(s), a service worker (service_worker.js) keeps its files,
// so that once loaded it opens again without the server. Opened as a file, the page has none.
if ('serviceWorker' in navigator && window.isSecureContext && /^https?:$/.test(location.protocol))
    navigator.serviceWorker.register('service_worker.js').catch(function () {
        // No worker (a private window, a browser that refuses it): the page works online alone.
    });
